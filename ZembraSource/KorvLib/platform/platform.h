// The platform layer: what it offers the other subsystems.
#pragma once
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engineHooks.h"
#include "platform/staticDefaults.h"

// ---- Colours of the options window, made before main ----
// Titles and status lines (titles of its windows, the exports' progress, notes), and the section
// headings of its main page.
extern const ColourF optionsTitleColour;
extern const ColourF optionsHeadingColour;

// ---- Game clock ----
// The 60 Hz game clock as the game reads it, and its freeze around screens that stop play.
extern int32_t gameTimer;      // the clock the game reads: chronos, script timers, cache stamps
extern int32_t gameClockTotal; // running total advanced by the frame step
extern int32_t frameTicks;     // ticks of the last frame, 0..15

// Raises the freeze depth; the outermost freeze saves the clock. Game thread.
void freezeGameClock();
// Lowers the freeze depth; the last unfreeze puts the saved clock back, so frozen time costs nothing.
void unfreezeGameClock();
// The saved value while frozen, else gameTimer.
int32_t getGameClock();
// Sets both counters (and the saved value while frozen).
void setGameClock(int32_t ticks);
// Current freeze depth (0 when the clock runs).
int getGameClockFreezeDepth();
// Milliseconds since the windowing library started (SDL_GetTicks64): the clock of the screens'
// animations (menu highlights, selection bars); a test may point millisecondClock at its own.
extern uint64_t (*millisecondClock)();
uint64_t getMillisecondTicks();
// A chrono is a caller's copy of gameTimer.
void startChrono(int32_t* chrono);
int32_t getElapsedTicks(int32_t chrono);

// Frame ticks: whole 1/60 s periods counted from a moving time base.
constexpr uint64_t tickPeriodNs = 16666666; // not ...667: the rest carries over frame to frame
constexpr uint32_t maxFrameTicks = 15;
// The clock the tick count reads, in nanoseconds; a monotonic clock unless a test puts its own.
extern uint64_t (*frameClockNs)();
// Whole ticks since the previous call (0 on the first, at most 15); a pause of 16 ticks or more
// restarts the base at `nowNs`. Called by beginGameFrame with frameClockNs().
uint32_t countFrameTicks(uint64_t nowNs);
// The next countFrameTicks starts a new base (as at start-up).
void restartFrameTicks();
// Current base of the tick count, in the frame clock's nanoseconds.
uint64_t frameTickBaseNs();

// ---- Log file ----
// Log file: once, right after the folders are set up. Renames zembra.log to zembra.prev.log and
// sends standard output and standard error, unbuffered, to a new zembra.log.
void openLogFile();
// Flushes both standard streams once the log is open; called before the process exits.
void flushLog();
// Whether openLogFile has put the log in place.
bool isLogOpen();
// The log file's full path once it is open, else "".
const char* getLogFilePath();
// A line (no line end) of the platform layer's own, such as "[SDL] ...", or of the data layer's code
// that the launcher runs too (the files check): to standard output, which the game program makes
// its log, or to where a program routed these lines. Outside text in it comes escaped.
void logPlatformLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sends the platform layer's lines to a program's own log (the launcher's launcher.log); null sends
// them to standard output again. Set before other threads exist.
void routePlatformLog(void (*writeLine)(const char* line));
// Writes text to where the program was started from: standard error as it was before the log
// took it over (a terminal, a pipe, a launcher's journal); nothing when there was none. Safe in a
// signal handler.
void tellTerminal(const char* text);
// The character of well-formed UTF-8 at `at`: its length (1 to 4) and its code point in *code, or
// 0 when the byte there starts no well-formed character (a stray continuation byte, a cut or
// overlong sequence, a surrogate, a code point past U+10FFFF).
size_t utf8CharacterAt(std::string_view text, size_t at, unsigned* code);
// The text as one log line shows it: every control character written as an
// escape ("\r", "\n", "\t", "\x1b", "\u0085", "\u2028", the bidirectional controls "\u202e",
// "\u2066"), every byte outside UTF-8 as "\xHH" and the backslash as "\\", so that a text from
// outside can neither end the line, reorder or hide what follows, nor pass for an escape; every
// other character, letters of any script included, as it is.
std::string escapeControlCharacters(std::string_view text);
// A count and the words that follow it, as a line says them: "1 file", "3 files", "0 files",
// "1 needed file is", "2 needed files are".
std::string countedWords(long long count, const char* one, const char* many);
// The text as one row on screen shows it: what cannot be drawn on one row escaped as above, every
// other character as it is, the backslash included (a name unpacked from a Windows archive,
// "Orvane\Demo", is shown as it is named).
std::string textForOneRow(std::string_view text);

// Start-up and threads: the mechanisms; the game program (ZembraSource/game) calls them in its
// start order and installs the parts they run (engineHooks.h).
// Main thread, first of all (before any other thread exists): Ctrl-C, SIGTERM and SIGHUP end the
// program at any moment with its normal end (the main-thread loop's quit steps once it runs), the
// line "[SDL] Stopped by SIGTERM (signal 15): exit code 143" and exit code 128 + the signal.
// SIGPIPE is ignored: a reader that has gone (a closed terminal, `| head`) ends nothing.
void watchStopSignals();
// Main thread: the frame hand-over's two semaphores, with the count 0 (a second call keeps them).
void createFrameSemaphores();
// Main thread: the windowing library's video part (a failure is logged and the start goes on); on an
// X server, from its first connection on, losing it or a window of the game's ends the game
// (watchXServer).
void startVideo();
// How a program that ends for its X server says so: its name and whom to start again on the
// terminal, and its log (the platform's lines go there; one line may be written where nothing can be
// formatted, inside a fault).
struct XServerEndWords {
    std::string program;    // "Zembra: lost the connection to the display :0"
    std::string startAgain; // "... start Zembra again once the display is back."
    int logDescriptor = 1;  // the log's descriptor (standard output: the game's log)
    std::string logPath;    // named on the terminal; "" when there is no log
};
// Main thread, before the windowing library opens its connection: Xlib's answers become the
// program's. Losing the server, whenever it is found (an Xlib call, or a fault of the GL driver that
// follows it), writes the line "[SDL] FATAL: The connection to the X server :0 was lost" to the log
// and the reason to the terminal, and ends the program with exit code 1; a connection that another
// program had the server close (xkill) while the server runs on is told as such ("[SDL] FATAL: The
// connection to the X server :0 was closed by another program; the server runs on"). A request
// refused for a window of the program's that another program destroyed is logged ("[SDL] FATAL: X
// error BadWindow (invalid Window parameter) on X_GetGeometry (14.0) for 0x...") and ends it the
// same way; any other refused request is logged and the program goes on. Instead of Xlib's exit or
// a crash report.
void watchXServer(const XServerEndWords& words);
// Main thread, once the windowing library's video part has started (on an X server): the handler of
// refused requests put back in front of any the library left, and the connection that tells a fault
// which follows a lost server from a crash.
void watchXServerConnection();
// Main thread, in a program without the game's crash handler (the launcher), after watchXServer: a
// fault once the X server has gone (the GL driver's, on the answer it did not get) ends the program
// as that loss does, exit code 1; any other fault goes on to the handler found before (a
// sanitizer's) or to the system's end for it.
void endFaultsOfALostXServer();
// Main thread: the windowing library's game-controller part, once, with every pad's buttons named
// by their place (a Nintendo-style pad's bottom button is button 0 as on the others, whatever is
// printed on it); false when it cannot start (SDL_GetError says why). The game and the launcher
// both start it here.
bool startGameControllers();
// Main thread: the game window (1410 x 890, titled "KORV"); ends the program when it cannot be
// made, also when no display was found. A wish for full screen in displayOptions is applied by the
// loop's first pass.
void openMainWindow();
// Whether the windowing library runs its offscreen driver though the request (SDL_VIDEODRIVER, a
// comma-separated list) did not name it: it then found no display, and a window would be unseen.
bool choseOffscreenUnasked(const char* currentDriver, const char* requestedDrivers);
// Why the windowing library found no display, once it chose its offscreen driver unasked: "no
// display was found (neither an X server nor Wayland answered)", or the words of an X server at
// DISPLAY that refused the program's connection (its authorization).
std::string describeNoDisplayFound();
// Main thread, once: makes this thread the rendering library's render thread, or ends the program.
void startRenderThread();
// Main thread, once: starts the game thread "KorvMainThread", which runs body(argc, argv) with a
// crash guard, catches what escapes it (result -1) and ends the program with its result.
void startGameThread(int (*body)(int argc, char** argv), int argc, char** argv);
// Main thread, last: the first frames, then the loop that pumps events and renders each submitted
// frame; ends only by ending the process.
[[noreturn]] void runMainThreadLoop();
// Ends the program from either thread: quitHook's stop steps, then exit with 0.
[[noreturn]] void quitGame();
// Whether the program has begun to end (a quit, a stop signal): game-thread loops that wait for
// the player give up instead of waiting for frames that may never come.
bool isQuitRequested();
// Ends the process with the code without running static destructors (other threads may still use
// what they would free); flushes the log first. The one way the program ends.
[[noreturn]] void endProcess(int code);
// Sanitizer builds: the leak check, now and once (later ends run none); nothing otherwise. For an
// end that unloads system libraries (a GL driver) whose blocks would then be reported without names.
void checkLeaksNow();
// A modal error box, shown only where a display can show it (no owner window); a box that cannot be
// shown is logged ("[SDL] The error box could not be shown: ...").
void showErrorBox(const char* title, const char* text);
// First in the program's start: in a copy of the program started to show a crashed copy's error
// box (the crash handler's), shows that box, after it hides the crashed copy's window, and ends;
// nothing otherwise.
void runErrorBoxProgramIfAsked(int argc, char** argv);
// What a program that ends tells the terminal: "<program>: <reason>" and "<advice> Log: <path>" (no
// log part without a path), each on its line; the reason and the path escaped, since they may name
// whatever a folder or a server holds. Every end's words are made here.
std::string formatEndText(const std::string& program, const std::string& reason, const std::string& advice,
                          const std::string& logPath);
// A fatal end, after the caller's log line: the reason and what to do on the terminal
// (formatEndText), the error box where a display shows one, then exit code 1.
[[noreturn]] void endWithError(const char* boxTitle, const char* boxText, const std::string& reason, const std::string& advice);
// The game window's size in screen units and its drawable size in pixels; all 0 without a window.
void getMainWindowSizes(int* width, int* height, int* pixelWidth, int* pixelHeight);
// Game detection names the window after the game it found.
void showGameTitle(const char* title);
// Any thread: the main thread brings the game window to the front on its next pass.
void raiseMainWindow();
// Whether a regular file is there and can be opened for reading.
bool fileExists(const char* path);

// The player's display settings that the window and the display maths follow, as values: the
// renderer's display layer passes them down at start-up and at each hand-over, and takes back what
// the main thread changed (toggleFullscreen, applyWindowAspect). Until then: windowed, 4:3,
// automatic size, no integer scaling.
struct DisplayOptions {
    bool fullscreen = false; // the wish for full screen; the full-screen toggle writes it
    int32_t aspect = 0;      // 0 4:3, 1 16:10, 2 stretched, 3 16:9 zoomed, 4 16:10 zoomed
    int32_t resolution = 0;  // 0 automatic, else 320 to 3840
    int32_t integerScale = 0;
    int32_t integerResolution = 0;
};
extern DisplayOptions displayOptions;

// Frame hand-over (game thread). Each turn of the frame runs drawFrameHook once (or, without
// one, only the hand-over).
// Waits until the main thread lets the first frame start, opens it and returns the ticks since the last one.
uint32_t beginGameFrame();
// Closes the frame, submits it and lets the main thread render it.
void endGameFrame();
// The step between two frames of every game-thread loop: the frame closed and the next opened;
// advances the game clock, then runs betweenFramesHook.
void waitNextFrame();
// The hand-over itself, run by drawFrameHook at the end of a frame's close and at the start of the
// next frame's open: a close lets the main thread render the submitted frame (and gives 0); an open
// waits until the main thread lets the frame start and returns its ticks.
uint32_t handOverFrame(FrameTurn turn);

// What the main thread saw of the window and the mouse before it let the frame start. Only the
// main thread calls the window functions; the game thread reads this copy, which the hand-over
// orders (written before the main thread lets the frame start).
struct WindowView {
    int width = 0, height = 0;           // window size in screen units
    int pixelWidth = 0, pixelHeight = 0; // drawable size in pixels (0 while minimised)
    float pixelScale = 1.0f;             // pixels per screen unit
    float displayScale = 1.0f;           // the window's display scale (getDisplayScale)
    int mouseX = 0, mouseY = 0;          // in screen units, relative to the window
    uint32_t mouseButtons = 0;           // SDL button mask: held, or pressed since the last frame
    bool focused = false;
};
extern WindowView windowView;
// The one game window (null before openMainWindow).
struct SDL_Window;
extern SDL_Window* mainWindow;

// Crash handling.
// Once, after the log file is open: handlers for faults, and the crash log's start lines.
void installCrashHandlers();
// Every thread of the program calls this first: a stack for the fault handler, and the name its
// reports carry when the thread is guarded (null: faults count as unhandled).
void prepareThreadForCrashReports(const char* guardName);

// Display layer (game thread unless said).
struct DisplayRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DisplayRect&) const = default;
};
// The frame a window manager puts round a window: its borders' and title bar's pixels on each side.
struct WindowFrame {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const WindowFrame&) const = default;
};
// What the window system told of a window and its display, as counts that grow (readWindowChanges).
struct WindowChanges {
    unsigned long framings = 0, areas = 0, moves = 0;
    bool operator==(const WindowChanges&) const = default;
};
// A shown window kept whole in its display's usable area as its manager, the desktop and the player
// change it (main thread, one record for each window). Its place is the program's (in the middle of
// the area) until the player moves it; then the player's, kept where the window is whole there.
// After each placement of the program's, and each time its manager frames it anew, the window is
// settling: a move then is its manager's answer and is fitted where it leaves the window not whole;
// once its place has stayed the same for `windowSettlingPasses` passes, and at least
// `windowSettlingMs` for a loop without a frame limit, it has settled, and a move is the player's.
constexpr int windowSettlingPasses = 30;
constexpr uint64_t windowSettlingMs = 500;
struct KeptWindow {
    WindowFrame frame;
    int display = -1;           // the display it was on, and that display's bounds
    DisplayRect displayBounds;
    int x = 0, y = 0;           // where the program put it or saw it at rest
    bool playersPlace = false;  // the player moved it to wishX, wishY
    int wishX = 0, wishY = 0;
    WindowChanges seen;         // what was told until the last pass
    int fittedFromX = -1 << 30, fittedFromY = -1 << 30;
    int fittings = 0;           // fittings while settling, against a manager that keeps moving it
    int stillPasses = 0;        // passes without a move since the last placement or move
    uint64_t stillSince = 0;    // and since when (SDL_GetTicks64)
    bool settled = false;
    bool settledOnce = false;   // it has settled since it was shown
    bool answerAwaited = false; // the program asked for a place: the manager's next move answers it
};
// Where a window of width x height goes in the usable area with its frame round it: made smaller
// in its shape where it does not fit; at the player's place `wish` where it is whole there (but for
// its frame's border beyond an edge, where a manager lets a window snap), else moved the least that
// makes it whole; without a wish (the program's place) in the middle.
DisplayRect chooseWindowPlace(int width, int height, const WindowFrame& frame, const DisplayRect& area, const int* wish);
// From this call on, the frame the window manager tells for the window (X11: the property it sets
// when it frames the window, also a manager started after the program, or started again, or one
// that answered askWindowFrame too late; for a manager that tells none, what it put round the
// window) is what knownWindowFrame gives; `known` is the frame known so far. The frame taken away
// in full screen is not taken for the window's. Main thread, one window a program.
void followWindowFrame(SDL_Window* window, const WindowFrame& known);
WindowFrame knownWindowFrame();
// Main thread, once a pass: when the window was framed anew or its frame told, the display's usable
// area or the display changed, the window is read from the window system and fitted: the program's
// place in the middle of the area, the player's where it is whole, else moved in; while it settles
// a move of its manager's that leaves it not whole is fitted (not again when the manager puts it
// back where it was fitted from). Nothing is asked of the window system on a pass where nothing was
// told. True when it was placed. Logs each placement, and the place it settles at.
bool keepWindowOnDisplay(SDL_Window* window, int width, int height, const WindowFrame& frame, KeptWindow* kept);
// After the program placed the window itself: the frame and the place keepWindowOnDisplay starts from,
// settling.
void noteWindowPlaced(SDL_Window* window, const WindowFrame& frame, KeptWindow* kept);
// Main thread: the window at width x height where its record says (the player's place where it is
// whole, else the program's, in the middle), then noted as placed: a new shape of the program's.
void placeKeptWindow(SDL_Window* window, int width, int height, const WindowFrame& frame, KeptWindow* kept);
// Main thread: a move the player made since the window settled, as the window system told it, is
// taken as the player's place (no round trip); before the record is kept aside (full screen).
void notePlayersMove(SDL_Window* window, KeptWindow* kept);
// Main thread, a window not shown yet: asks the frame the window manager will put round it, gives
// the window width x height where that fits, with the frame round it, in the usable area of the
// window's display, else the largest size of the same shape that does (logged), and puts the framed
// window in the middle of that area (where the area is known); gives the frame (nothing where none
// is known).
WindowFrame placeNewWindowOnDisplay(SDL_Window* window, int width, int height);
struct DisplaySize {
    int width = -1, height = -1;
    bool operator==(const DisplaySize&) const = default;
};
extern DisplaySize backBufferSize; // the window in pixels as last given to the renderer
extern DisplayRect viewport;       // the game picture's rectangle in the window
extern DisplaySize gameRenderSize; // the scene render target
// The viewport for a window of W x H pixels, and the scene's render size for a viewport, by the
// display options and the window's full-screen state.
void computeViewport(int windowWidth, int windowHeight, DisplayRect* out);
void computeGameRenderSize(const DisplayRect& viewport, DisplaySize* out);
// Whether the render size for that viewport is the one the display options choose by themselves
// (no resolution or integer resolution picked by the player changes it).
bool isRenderSizeAutomatic(const DisplayRect& viewport);
// Milliseconds the frame limiter still waits after a frame that took `elapsedSeconds`; <= 0: none.
double frameLimitWaitMs(int frameLimit, double elapsedSeconds);
// Main thread, between two frames: fits the window to the aspect mode and, with its frame, to the
// display, whenever the mode, the full-screen state or the frame changed (back in a window it takes
// the height it had before full screen); switches full screen (a refusal is logged and changes
// nothing).
void applyWindowAspect();
void toggleFullscreen();
// Main thread, once the events after a switch are taken (the next pass): logs the window's real
// drawable size in the new mode, once.
void reportFullscreenChange();
// Any thread: whether the game window is full screen now; asks the main thread to switch on its
// next pass (it stores and saves the wish itself).
bool isWindowFullscreen();
void requestFullscreenToggle();
// A window position in 320 x 200 game units; false without a usable viewport.
bool windowToGamePoint(float windowX, float windowY, float* gameX, float* gameY);
// The game picture's rectangle in window pixels.
void getViewport(int* x, int* y, int* width, int* height);
// Aspect modes 3 and 4 (16:9 and 16:10 zoomed).
bool isZoomedAspect();
// Integer-scaled picture size for a window, or false (also shown by the options window).
bool findIntegerScale(int integerScale, int aspect, int windowWidth, int windowHeight, int* width, int* height);
// Main thread: hands an event (keys, text, wheel, focus) to the UI library once its context exists.
// A key pressed and let go in the same event pass is down for the next UI frame: its release is
// held back until the following pass.
union SDL_Event;
void passEventToImGui(const SDL_Event* event);
// Main thread, before each event pass: hands the UI the releases held back in the previous one and
// forgets that pass's presses.
void beginUiEventPass();
// The mouse buttons pressed in the current event pass (SDL button mask), even if already let go.
uint32_t uiMousePressesOfPass();
// Main thread: while set, the UI sees neither the mouse's moves nor its buttons (the input code
// holds back touch-made mouse events that belong to its on-screen controls).
void hideMouseFromUi(bool hidden);
// The height of display 0's desktop mode in pixels (0 when not reported) and its display scale.
void getPrimaryDisplayMetrics(int* desktopHeight, float* dpiScale);
// The display scale of a window, by which the options window, the touch controls and the launcher
// size what they draw: its drawable pixels per window unit when above 1 (a high-density window),
// else the larger of that and its display's DPI / 96; without a window, display 0's DPI / 96. 1
// when nothing is reported or the result is not above 0.1; bounded by boundDisplayScale. The
// thread that owns the window.
float getDisplayScale(SDL_Window* window);
// Its rule, from the window's width in units and in pixels and the display's DPI (each 0: unknown).
float displayScaleFrom(int windowWidth, int pixelWidth, float dpi);
// The scale, at most what keeps 640 x 400 units on the display (never below 1; the display's
// size 0 x 0 when unknown) and at most 5; a larger one is logged once.
float boundDisplayScale(float scale, int displayWidth, int displayHeight);
// The desktop mode's size, in pixels, of the display that holds the game window; 0 x 0 when unknown.
void getWindowDesktopSize(int* width, int* height);
// Game thread: starts the UI library's window back end (key map, clipboard) for the main window.
void startImGuiPlatform();
// Lets the window back end of the current UI context go, if it was started; before the context goes.
void stopImGuiPlatform();
// Game thread, each frame before the UI frame: display size, time step and mouse from windowView;
// while the gamepad is in use the UI leaves the mouse cursor alone.
void newImGuiPlatformFrame(bool gamepadActive);
// The controller's state as UI navigation input (null: nothing).
struct _SDL_GameController;
void feedGamepadToImGui(_SDL_GameController* gamepad);
// The 4:3 part of a rectangle, centred horizontally.
DisplayRect getInnerFourThreeRect(const DisplayRect& rect);

// The folder of the program with its trailing separator; empty when the system cannot tell.
std::string getProgramFolder();
// The folder of the system's Windows fonts (Georgia and its kin) with its trailing separator;
// empty when the system has none.
std::string getSystemFontsFolder();

// Outside files (fileAccess.cpp).
enum class FileOpenResult { Opened, Absent, NotRegular, Unreadable };
// Opens a file for reading raw bytes only when it is a regular file, so that no read can block on
// a named pipe or a device; *file is null unless the result is Opened.
FileOpenResult openRegularFile(const char* path, std::FILE** file);
// openRegularFile that logs "[<tag>] <path> is a named pipe, not a regular file: not read" (and
// likewise for a device or a folder) when it refuses one; null when not opened.
std::FILE* openRegularFileLogged(const char* path, const char* tag);
// Reads a regular file (opened as openRegularFileLogged does) into `bytes` (a vector of bytes), at
// most `limit` + 1 bytes: more than `limit` tells the caller the file is too large without reading
// all of it. False when the file could not be opened.
template <class Bytes> bool readRegularFileUpTo(const char* path, const char* tag, size_t limit, Bytes& bytes) {
    bytes.clear();
    std::FILE* file = openRegularFileLogged(path, tag);
    if (!file)
        return false;
    // In chunks: the limit bounds a damaged or foreign file, not what a small one costs.
    uint8_t chunk[16384];
    size_t got = 0;
    while (bytes.size() <= limit) {
        const size_t room = limit + 1 - bytes.size();
        if ((got = std::fread(chunk, 1, room < sizeof chunk ? room : sizeof chunk, file)) == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return true;
}
// Reads up to `count` bytes at `offset` of a stream opened for reading bytes, whatever state an
// earlier read left it in. The number read: short at the end of the file, 0 at or past its end or
// when the stream cannot be read.
size_t readBytesAt(std::istream& in, uint64_t offset, void* destination, size_t count);
// Whether the path names a regular file; when something else is there (a named pipe, a device,
// a folder) logs the line of openRegularFileLogged. False without a line when nothing is there.
// For readers that open by name after this check.
bool checkRegularFile(const char* path, const char* tag);
// Whether the path names a regular file (links followed).
bool isRegularFile(const char* path);
// What is at the path: "a regular file", "a folder", "a named pipe", "a device", "missing"...
const char* describeFileKind(const char* path);
// What a write of a whole file came to. Written: on disk, its folder entry included. NotSynced: the
// new file is in place and readers see it, but its folder could not be synced, so a power cut may
// still undo it. NotWritten: nothing changed, the old file (if any) stays as it was.
enum class WriteOutcome { Written, NotSynced, NotWritten };
// What a log line says of a write that was not plainly made: "was written, but its folder could not
// be synced" (NotSynced), else "could not be written".
const char* describeUnsyncedOrFailedWrite(WriteOutcome outcome);
// Replaces a file's contents so that a reader only ever sees the old or the new whole file: a
// temporary of a name unique to this process and call, synced, renamed over the file, then the
// folder synced. The reason of a failure (NotSynced too) goes to *error (may be null).
WriteOutcome replaceFileContents(const std::string& path, const std::string& bytes, std::string* error);
// Removes the temporaries of the whole-file writers beside `path` ("<name>.tmp.<process>.<n>") that
// nobody writes any more, as a kill during a write leaves them. A writer holds a lock on its
// temporary while it writes, which every process sees, in any PID namespace: those whose lock
// nobody holds go. Where the file system has no locks (said once), those untouched for a day go.
// Regular files of exactly that form only; every other name stays. The names removed, in the order
// of their names. Before the file is read.
std::vector<std::string> removeLeftoverTemporaries(const std::string& path);
// The same sweep for every file of the folder whose name starts with `prefix` (a game's saves; an
// empty prefix: every temporary of the folder).
std::vector<std::string> removeLeftoverTemporariesOf(const std::string& folder, const std::string& prefix);
// Files that must never be seen cut (fileMoves.cpp): each call has its result on disk, the folder's
// entry included, when it returns Written; NotSynced when the change was made but its folder could
// not be synced; NotWritten when nothing changed. The reason of a failure goes to *error (may be null).
// A second name for a file (a hard link). Fails where the file system has no links.
WriteOutcome linkFile(const std::string& existing, const std::string& link, std::string* error);
// The system's link call that linkFile makes; tests put one here that refuses with EPERM, as FAT,
// exFAT and some network shares do.
extern int (*fileLinkCall)(const char* existing, const char* link);
// Puts a folder's entries on disk (opens it for reading and syncs it): 0, else -1 with errno. Tests
// put one here that fails as a folder that cannot be read or a disk's EIO does.
extern int (*folderSyncCall)(const char* folder);
// The system's lock call (flock) of the whole-file writers, their sweeps, lockFileExclusively and
// the log file; tests put ones here that fail as NFS shares do (ENOLCK without the lock service,
// EBADF for an exclusive lock on a descriptor not open for writing).
extern int (*fileLockCall)(int fd, int operation);
// Copies a regular file, its bytes and its mode, into a temporary beside the copy's path, synced,
// then renamed to that path: the path holds nothing or the whole copy, never a part.
WriteOutcome copyFileWhole(const std::string& from, const std::string& to, std::string* error);
// Renames a file over another after syncing its bytes, so that the destination never turns up empty
// after a power cut.
WriteOutcome moveFileWhole(const std::string& from, const std::string& to, std::string* error);
// A lock between processes on a file or a folder that exists, so that two programs never change the
// same files at once; the system lets go of it when its holder ends, also at a kill.
enum class FileLockResult { Held, Busy, Failed };
// A folder's lock is held on this file inside it, made at the first lock and kept: a name of the
// program's own that no sweep takes and nothing may be moved over. One this account may not write
// (another account's) is replaced by one of its own when nobody holds it.
inline constexpr const char* folderLockFileName = "zembra.lock";
// Takes the lock without waiting, on a descriptor open for writing (as locks on NFS need): Held
// (*lock is its handle), Busy when another process holds it, Failed with the reason and what to do
// in *error (may be null) and errno, also for a file that cannot be written.
FileLockResult lockFileExclusively(const std::string& path, int* lock, std::string* error);
// Lets go of a lock that lockFileExclusively took (nothing for -1).
void unlockFile(int lock);
// The user's folder for the program's own files, as SDL_GetPrefPath names it ("Zembra" in
// XDG_DATA_HOME, else in ~/.local/share), with its trailing separator; empty without either
// variable. Not created here: only a game that writes creates it.
std::string getUserDataHome();

// ---- Audio CDs in a drive ----
// A drive opened for reading a disc's audio (closed with its last owner).
struct CdDrive {
    ~CdDrive();
    int fd = -1;
    std::string device;
};
// One track of a disc: audio or data, its sectors from firstSector up to endSector (the next
// track's start, or the lead-out's for the last).
struct CdDriveTrack {
    int number = 0;
    bool audio = false;
    int32_t firstSector = 0;
    int32_t endSector = 0;
};
// Bytes of one raw audio sector: 588 frames of 16-bit little-endian stereo at 44100 Hz.
constexpr int kCdAudioSectorBytes = 2352;
// Opens the drive's device (a disc need not be in it); null with a log line when it cannot.
std::shared_ptr<CdDrive> openCdDrive(const std::string& device);
// The tracks of the drive's disc from its table of contents; empty with a log line when there is
// no disc or it cannot be read.
std::vector<CdDriveTrack> readCdDriveTracks(CdDrive& drive);
// Reads `count` audio sectors from `sector` into `out` (count x kCdAudioSectorBytes bytes); returns
// the number read, fewer (with a log line) when the drive fails.
int readCdDriveAudio(CdDrive& drive, int32_t sector, int count, uint8_t* out);
// The device-control call that the two readers make (the system's ioctl); tests put one here that
// answers from a disc held in memory.
extern int (*cdDriveControl)(int fd, unsigned long request, void* argument);

// ---- Mouse cursor (game thread) ----
// The mouse position in whole window units as the main thread last saw it before this frame.
void getMousePosition(int* x, int* y);
// Shows or hides the system's mouse cursor; the main thread applies it before the next frame.
void showMouseCursor(bool shown);
// Whether the cursor was last asked to show (it starts shown).
bool isMouseCursorShown();
// Main thread: applies the last showMouseCursor request.
void applyMouseCursorRequest();
