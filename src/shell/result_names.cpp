// Names of the display, input and sound result codes, as the error log writes them.
#include <algorithm>
#include <iterator>

#include "shell/error_log.h"

namespace {

// Turns a numeric result code into the name written to the error log, with one table for each of
// display, input and sound. The tables are constant arrays sorted by code, and one shared template
// bisects them. The order is checked while compiling, so a row put in the wrong place stops the
// build instead of making lookups miss. A code that is not in the chosen table gives a null
// pointer, which callers have to handle before printing.
struct NamedCode {
  HResult code;
  const char* name;
};

// Shortens the rows of the display table. It has to stay constexpr, because the table is a
// constant and its order is checked at compile time.
constexpr HResult dd(uint32_t n) { return makeDrawResult(n); }

// Ascending by code, so a lookup can bisect.
constexpr NamedCode kDrawNames[] = {
    {0x80004001, "DDERR_UNSUPPORTED"},
    {0x80004005, "DDERR_GENERIC"},
    {0x800401F0, "DDERR_NOTINITIALIZED"},
    {0x8007000E, "DDERR_OUTOFMEMORY"},
    {0x80070057, "DDERR_INVALIDPARAMS"},
    {dd(5), "DDERR_ALREADYINITIALIZED"},
    {dd(10), "DDERR_CANNOTATTACHSURFACE"},
    {dd(20), "DDERR_CANNOTDETACHSURFACE"},
    {dd(40), "DDERR_CURRENTLYNOTAVAIL"},
    {dd(55), "DDERR_EXCEPTION"},
    {dd(90), "DDERR_HEIGHTALIGN"},
    {dd(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {dd(100), "DDERR_INVALIDCAPS"},
    {dd(110), "DDERR_INVALIDCLIPLIST"},
    {dd(120), "DDERR_INVALIDMODE"},
    {dd(130), "DDERR_INVALIDOBJECT"},
    {dd(145), "DDERR_INVALIDPIXELFORMAT"},
    {dd(150), "DDERR_INVALIDRECT"},
    {dd(160), "DDERR_LOCKEDSURFACES"},
    {dd(170), "DDERR_NO3D"},
    {dd(180), "DDERR_NOALPHAHW"},
    {dd(205), "DDERR_NOCLIPLIST"},
    {dd(210), "DDERR_NOCOLORCONVHW"},
    {dd(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {dd(215), "DDERR_NOCOLORKEY"},
    {dd(220), "DDERR_NOCOLORKEYHW"},
    {dd(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {dd(225), "DDERR_NOEXCLUSIVEMODE"},
    {dd(230), "DDERR_NOFLIPHW"},
    {dd(240), "DDERR_NOGDI"},
    {dd(250), "DDERR_NOMIRRORHW"},
    {dd(255), "DDERR_NOTFOUND"},
    {dd(260), "DDERR_NOOVERLAYHW"},
    {dd(280), "DDERR_NORASTEROPHW"},
    {dd(290), "DDERR_NOROTATIONHW"},
    {dd(310), "DDERR_NOSTRETCHHW"},
    {dd(316), "DDERR_NOT4BITCOLOR"},
    {dd(317), "DDERR_NOT4BITCOLORINDEX"},
    {dd(320), "DDERR_NOT8BITCOLOR"},
    {dd(330), "DDERR_NOTEXTUREHW"},
    {dd(335), "DDERR_NOVSYNCHW"},
    {dd(340), "DDERR_NOZBUFFERHW"},
    {dd(350), "DDERR_NOZOVERLAYHW"},
    {dd(360), "DDERR_OUTOFCAPS"},
    {dd(380), "DDERR_OUTOFVIDEOMEMORY"},
    {dd(382), "DDERR_OVERLAYCANTCLIP"},
    {dd(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {dd(387), "DDERR_PALETTEBUSY"},
    {dd(400), "DDERR_COLORKEYNOTSET"},
    {dd(410), "DDERR_SURFACEALREADYATTACHED"},
    {dd(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {dd(430), "DDERR_SURFACEBUSY"},
    {dd(435), "DDERR_CANTLOCKSURFACE"},
    {dd(440), "DDERR_SURFACEISOBSCURED"},
    {dd(450), "DDERR_SURFACELOST."},
    {dd(460), "DDERR_SURFACENOTATTACHED"},
    {dd(470), "DDERR_TOOBIGHEIGHT"},
    {dd(480), "DDERR_TOOBIGSIZE"},
    {dd(490), "DDERR_TOOBIGWIDTH"},
    {dd(510), "DDERR_UNSUPPORTEDFORMAT"},
    {dd(520), "DDERR_UNSUPPORTEDMASK"},
    {dd(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {dd(540), "DDERR_WASSTILLDRAWING"},
    {dd(560), "DDERR_XALIGN"},
    {dd(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {dd(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {dd(563), "DDERR_NODIRECTDRAWHW"},
    {dd(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {dd(565), "DDERR_NOEMULATION"},
    {dd(566), "DDERR_REGIONTOOSMALL"},
    {dd(567), "DDERR_CLIPPERISUSINGHWND"},
    {dd(568), "DDERR_NOCLIPPERATTACHED"},
    {dd(569), "DDERR_NOHWND"},
    {dd(570), "DDERR_HWNDSUBCLASSED"},
    {dd(571), "DDERR_HWNDALREADYSET"},
    {dd(572), "DDERR_NOPALETTEATTACHED"},
    {dd(573), "DDERR_NOPALETTEHW"},
    {dd(574), "DDERR_BLTFASTCANTCLIP"},
    {dd(575), "DDERR_NOBLTHW"},
    {dd(576), "DDERR_NODDROPSHW"},
    {dd(577), "DDERR_OVERLAYNOTVISIBLE"},
    {dd(578), "DDERR_NOOVERLAYDEST"},
    {dd(579), "DDERR_INVALIDPOSITION"},
    {dd(580), "DDERR_NOTAOVERLAYSURFACE"},
    {dd(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {dd(582), "DDERR_NOTFLIPPABLE"},
    {dd(583), "DDERR_CANTDUPLICATE"},
    {dd(584), "DDERR_NOTLOCKED"},
    {dd(585), "DDERR_CANTCREATEDC"},
    {dd(586), "DDERR_NODC"},
    {dd(587), "DDERR_WRONGMODE"},
    {dd(588), "DDERR_IMPLICITLYCREATED"},
    {dd(589), "DDERR_NOTPALETTIZED"},
    {dd(590), "DDERR_UNSUPPORTEDMODE"},
    {dd(591), "DDERR_NOMIPMAPHW"},
    {dd(592), "DDERR_INVALIDSURFACETYPE"},
    {dd(620), "DDERR_DCALREADYCREATED"},
    {dd(640), "DDERR_CANTPAGELOCK"},
    {dd(660), "DDERR_CANTPAGEUNLOCK"},
    {dd(680), "DDERR_NOTPAGELOCKED"},
};

// Kept apart from the display table because the same number has another name here: 0x80070057 is
// DIERR_INVALIDPARAMS for input and DDERR_INVALIDPARAMS for display.
constexpr NamedCode kInputNames[] = {
    {0x8000000A, "E_PENDING"},
    {0x8007000C, "DIERR_NOTACQUIRED"},
    {0x80070015, "DIERR_NOTINITIALIZED"},
    {0x8007001E, "DIERR_INPUTLOST"},
    {0x80070057, "DIERR_INVALIDPARAMS"},
};

// Two entries share a line, and the order runs left to right, then down. The full stops are part
// of the strings, so DSResultName returns them too.
constexpr NamedCode kSoundNames[] = {
    {0x80004001, "DSERR_UNSUPPORTED."},   {0x80040110, "DSERR_NOAGGREGATION."},
    {0x8007000E, "DSERR_OUTOFMEMORY."},   {0x80070057, "DSERR_INVALIDPARAM."},
    {0x8878000A, "DSERR_ALLOCATED."},     {0x88780032, "DSERR_INVALIDCALL."},
    {0x88780046, "DSERR_PRIOLEVELNEEDED."}, {0x88780064, "DSERR_BADFORMAT."},
    {0x88780078, "DSERR_NODRIVER."},      {0x88780096, "DSERR_BUFFERLOST."},
    {0x887800AA, "DSERR_UNINITIALIZED."},
};

// Compares each entry with the one before it and demands a strict rise, so a code listed twice
// fails as well as one out of order. Two rows with the same code would leave the second
// unreachable, since the lookup stops at the first.
constexpr bool ascending(const NamedCode* begin, const NamedCode* end) {
  for (const NamedCode* p = begin + 1; p < end; ++p)
    if (!(p[-1].code < p->code)) return false;
  return true;
}
// A new table searched by find needs its own line here, because the bisection relies on the order
// and does not test it.
static_assert(ascending(std::begin(kDrawNames), std::end(kDrawNames)));
static_assert(ascending(std::begin(kInputNames), std::end(kInputNames)));
static_assert(ascending(std::begin(kSoundNames), std::end(kSoundNames)));

// Taking the array by reference lets the compiler deduce N, so std::end knows where each table
// stops. The returned name is a string literal: it stays valid for the whole run and must not be
// freed.
template <size_t N>
const char* find(const NamedCode (&table)[N], HResult code) {
  // Finds the first entry whose code is not below the one sought. In the input table 0x8007001E
  // lands on its own row, while 0x80070010 lands on 0x80070015, the next higher code.
  auto it = std::lower_bound(std::begin(table), std::end(table), code,
                             [](const NamedCode& e, HResult c) { return e.code < c; });
  // The end test comes first, since a code above the last row gives an iterator that must not be
  // read. The equality test then turns a near miss into null.
  return it != std::end(table) && it->code == code ? it->name : nullptr;
}

}  // namespace

// The caller picks the function by the device that returned the code, as the number alone does not
// tell: 0x8007000E is out of memory in the display and sound tables but absent from the input one.
const char* DDResultName(HResult code) { return find(kDrawNames, code); }
const char* DIResultName(HResult code) { return find(kInputNames, code); }
const char* DSResultName(HResult code) { return find(kSoundNames, code); }
// Follows the table's size, so added rows are counted without a change here.
int DDResultNameCount() { return int(std::size(kDrawNames)); }
