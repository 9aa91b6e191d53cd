// Result codes of the display, input and sound layers, with the values the game logs by name.
#pragma once

#include <cstdint>

using HResult = uint32_t;

// Gives the display, input and sound layers one set of 32-bit result values, all compile-time
// constants. Success is zero and every error here has its top bit set, so comparing with kOk is
// enough to detect failure.
constexpr HResult kOk = 0;

// Generic codes shared by several devices.
constexpr HResult kErrNotImplemented = 0x80004001;
constexpr HResult kErrFail = 0x80004005;
constexpr HResult kErrNotInitialized = 0x800401F0;
constexpr HResult kErrOutOfMemory = 0x8007000E;
constexpr HResult kErrInvalidArg = 0x80070057;

// The code must fit in 16 bits or it would alter the upper half: 100 is 0x64 and gives 0x88760064.
constexpr HResult makeDrawResult(uint32_t code) { return 0x88760000u | code; }

// Display results the platform layer itself returns.
constexpr HResult DD_OK = kOk;
// This and the next four are second names for the generic codes, so a switch cannot list both
// names as separate cases.
constexpr HResult DDERR_GENERIC = kErrFail;
constexpr HResult DDERR_UNSUPPORTED = kErrNotImplemented;
constexpr HResult DDERR_OUTOFMEMORY = kErrOutOfMemory;
constexpr HResult DDERR_INVALIDPARAMS = kErrInvalidArg;
constexpr HResult DDERR_NOTINITIALIZED = kErrNotInitialized;
constexpr HResult DDERR_INVALIDCAPS = makeDrawResult(100);
constexpr HResult DDERR_INVALIDMODE = makeDrawResult(120);
constexpr HResult DDERR_INVALIDOBJECT = makeDrawResult(130);
constexpr HResult DDERR_INVALIDRECT = makeDrawResult(150);
constexpr HResult DDERR_NOCOOPERATIVELEVELSET = makeDrawResult(212);
constexpr HResult DDERR_NOEXCLUSIVEMODE = makeDrawResult(225);
constexpr HResult DDERR_NOTFOUND = makeDrawResult(255);
constexpr HResult DDERR_SURFACEBUSY = makeDrawResult(430);
constexpr HResult DDERR_SURFACELOST = makeDrawResult(450);
constexpr HResult DDERR_UNSUPPORTEDMODE = makeDrawResult(590);
constexpr HResult DDERR_WASSTILLDRAWING = makeDrawResult(540);
constexpr HResult DDERR_NODIRECTDRAWHW = makeDrawResult(563);
constexpr HResult DDERR_PRIMARYSURFACEALREADYEXISTS = makeDrawResult(564);
constexpr HResult DDERR_NOTFLIPPABLE = makeDrawResult(582);
constexpr HResult DDERR_NOTLOCKED = makeDrawResult(584);
constexpr HResult DDERR_NODC = makeDrawResult(586);
constexpr HResult DDERR_DCALREADYCREATED = makeDrawResult(620);

// Keyboard results.
constexpr HResult DIERR_NOTINITIALIZED = 0x80070015;
constexpr HResult DIERR_INPUTLOST = 0x8007001E;

// Sound results.
constexpr HResult DSERR_NODRIVER = 0x88780078;
// Sound codes like this one carry 0x8878 in the upper half, so makeDrawResult cannot build them:
// for 50 (0x32) it would give 0x88760032.
constexpr HResult DSERR_INVALIDCALL = 0x88780032;
constexpr HResult DSERR_BADFORMAT = 0x88780064;
constexpr HResult DSERR_UNINITIALIZED = 0x887800AA;
