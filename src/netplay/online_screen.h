// The online screen: hosting a match (the lobby's code, this machine's addresses), joining one by
// its code, by an address or from the games waiting on the local network, a quick match through
// the lobby, and watching. Reached from the title menu's O and by vantorel --online. Each way in
// ends in the same online match as vantorel --host and --join run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/text_font.h"
#include "netplay/discovery.h"
#include "netplay/lobby_client.h"
#include "netplay/online.h"
#include "netplay/packets.h"

// Every fixed text of the online screen, in the menu text font. The addresses it names and the
// games nearby are drawn in the smaller battle text font, and so is a typed address too long
// for the menu's.
enum OnlineScreenText {
  kHostAMatch,
  kJoinByCode,
  kJoinByAddress,
  kQuickMatch,
  kWatchAMatch,
  kPlayersNearby,
  kBack,  // the list's entries, top to bottom
  kPlayOnline,
  kNoLobbySet,
  kSeeSettings,
  kTypeTheCode,
  kTypeTheAddress,
  kTypeOrPick,
  kReturnJoins,
  kEscapeGoesBack,
  kPadHelp,
  kDelete,
  kDone,
  kNotACode,
  kNotAnAddress,
  kYourMatchCode,
  kGiveItToYourOpponent,
  kOrJoinDirectlyAt,
  kAskingTheLobby,
  kLookingForAnOpponent,
  kOpeningTheWay,
  kJoiningTheMatch,
  kLookingNearby,
  kNoGamesFoundYet,
  kOnlineScreenTextCount
};
constexpr int kOnlineEntries = kBack + 1;
constexpr const char* kOnlineScreenTexts[kOnlineScreenTextCount] = {"HOST A MATCH",
                                                                    "JOIN BY CODE",
                                                                    "JOIN BY ADDRESS",
                                                                    "QUICK MATCH",
                                                                    "WATCH A MATCH",
                                                                    "PLAYERS NEARBY",
                                                                    "BACK",
                                                                    "PLAY ONLINE",
                                                                    "NO LOBBY SET:",
                                                                    "SEE SETTINGS.CFG",
                                                                    "TYPE THE MATCH CODE",
                                                                    "TYPE THE ADDRESS",
                                                                    "TYPE, OR USE THE GRID",
                                                                    "RETURN JOINS, SPACE PICKS",
                                                                    "ESCAPE GOES BACK",
                                                                    "PAD: 1 PICKS, 2 DELETES",
                                                                    "DEL",
                                                                    "OK",
                                                                    "THAT IS NOT A MATCH CODE",
                                                                    "THAT IS NOT AN ADDRESS",
                                                                    "YOUR MATCH CODE",
                                                                    "GIVE IT TO YOUR OPPONENT",
                                                                    "OR JOIN DIRECTLY AT",
                                                                    "ASKING THE LOBBY",
                                                                    "LOOKING FOR AN OPPONENT",
                                                                    "OPENING THE WAY",
                                                                    "JOINING THE MATCH",
                                                                    "SEARCHING THE NETWORK",
                                                                    "NO GAMES FOUND YET"};

// What the screen plays with; the game's own are set from settings.cfg and the command line.
struct OnlineScreenSetup {
  std::string lobby;  // "ADDRESS[:PORT]" of the lobby; empty: none set
  uint16_t matchPort = kDefaultPort;
  // The host asks the home router to forward matchPort for the match (the game: unless
  // --no-port-mapping; tests and tools never talk to a router).
  bool portMapping = false;
  uint16_t discoveryPort = kDiscoveryPort;
  std::string nearbyTarget = kNearbyBroadcast;  // where PLAYERS NEARBY asks
  // Runs the match each way in ends with; true when the window was closed during it. The
  // game's: PlayOnlineMatch (a failure to start is told on the screen).
  std::function<bool(const OnlineOptions&)> play;
};
extern OnlineScreenSetup onlineScreen;

// The characters each typed field takes, and how many.
constexpr size_t kMaxTypedAddress = 64;
constexpr const char kAddressCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:[]-";
// The character a key types into a field of the given characters, or 0.
char TypedCharacter(uint8_t code, const char* allowed);

// The lobby request for a way in, from the lobby's setting ("ADDRESS[:PORT]") and, to join one,
// the code as typed; false with the reason in error. The simulator's --lobby asks through it too.
bool OnlineLobbyRequest(const std::string& lobby, LobbyRequest::Way way, const std::string& code,
                        LobbyRequest& request, std::string& error);
// Whether an address as ParseAddress reads it names its port ("host:port", "[IPv6]:port").
bool PortGiven(const std::string& address);
// A lobby's "ADDRESS[:PORT]" (the lobby's port unless given); false when it is not one.
bool ParseLobbyAddress(const std::string& text, std::string& address, uint16_t& port);
// The match's options for an address as typed ("ADDRESS[:PORT]", the match port unless given).
bool OnlineJoinOptions(const std::string& typed, OnlineOptions& options);

// The lines naming where this machine can be joined: each local address (IPv4, and IPv6 that is
// not link-local), the public one when the lobby saw it, and the port.
std::vector<std::string> DirectPlayLines(const std::vector<std::string>& local,
                                         const std::string& seenByLobby, uint16_t port);
std::vector<std::string> LocalAddresses();
// A message under the list or on a waiting screen (why a way in failed), as at most three lines.
std::vector<std::string> OnlineNoteLines(const std::string& note);
// A nearby game's line: "NAME AT 192.168.1.5 PORT 7733".
std::string NearbyLine(const NearbyGame& game);

// How many times its size the host's waiting screen draws the match code.
constexpr int32_t kCodeScale = 4;

// The screen itself, from the title menu or the command line: returns when the player backs out
// or the window is closed (QuitPending then says so).
bool OnlineMenu();
// WATCH A MATCH's call point: the lobby's live matches and watching one (onlineScreen.lobby);
// what to show under the list afterwards. For now it says watching is not available.
std::string WatchAMatch(const TextFont& font, bool& closed);
