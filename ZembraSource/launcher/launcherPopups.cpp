/*
 * Draws the launcher's modal popups and turns presses of the gamepad's cancel button into close
 * requests. In a frame watchCancelButton runs first and raises a request for at most one window;
 * the popup drawn later in that frame answers the request and clears it. A popup function here
 * draws nothing while its popup is closed; otherwise it lays out texts and buttons between
 * beginLauncherPopup and endLauncherPopup and writes the player's choice into LauncherState. The
 * files and options popups guard the game waiting in state.pendingPlay and either hand it on to be
 * started or drop it. The check popup has no buttons: it opens and closes with the running files
 * check.
 */
#include "launcher/launcherPopups.h"

#include "launcher/fileCheck.h"
#include "launcher/folderChooser.h"
#include "launcher/gameFolders.h"
#include "launcher/launcherColours.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherPlay.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/launcherWidgets.h"
#include "launcher/optionsWindows.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>

// Plain flags without a lock: the watch raises them and the popups read them while the same frame
// is built, so they must stay on the interface thread.
bool updateCloseRequest = false;
bool aboutCloseRequest = false;
bool advancedCloseRequest = false;

namespace {

constexpr const char* projectPage = "https://github.com/zembra-engine/zembra";
// A files check that ends within this time shows no popup at all, so short checks cause no
// flicker.
constexpr uint64_t checkPopupDelayMs = 300;
// Bounds the height of the files popup however many files are missing.
constexpr size_t listedMissingFiles = 6;

// Null means that SDL's clock is used.
LauncherClock testClock = nullptr;
// The files popup's tick. ImGui keeps no value for a checkbox, so it has to live here between
// frames; both buttons of the popup reset it, so the next warning starts unticked.
bool dontWarnAgain = false;
// The cancel-button watch's memory of the previous frame of the UI context it watched; a context
// of its own (a launcher window opened again) starts without it.
struct CancelWatch {
    // Compared as an address and never followed, because the context it names may have been freed
    // since.
    const ImGuiContext* context = nullptr;
    // The last frame number seen; a number that does not grow reveals a new context at an old
    // address.
    int frame = 0;
    // True from a press that counts until the button is released, which is when the close request
    // is raised.
    bool armed = false;
    // Whether a popup that is not modal, such as a combo box's list, was on top when the previous
    // frame's watch ended.
    bool nonModalPopupOnTop = false;
    // The button's state one frame ago, needed to tell a new press from a held button.
    bool wasDown = false;
} cancelWatch;

// Passes the text through "%s", so a percent sign in a file name or path is shown as it is and not
// read as a format. The colour pushed here must be popped again, or everything drawn later would
// take it.
void wrappedText(ImU32 colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// The title is a single line that does not wrap, unlike the texts from wrappedText, so it has to
// fit the popup's width.
void popupTitle(const LauncherFonts& fonts, const char* title) {
    ImGui::PushFont(fonts[2]);
    ImGui::TextColored(colourOf(colAccentLight), "%s", title);
    ImGui::PopFont();
}

// A launcher text row with one or two texts put in.
std::string formatRow(int row, const char* first, const char* second = "") {
    // A longer result is cut to 1023 bytes and still ends in a null, so a long version text cannot
    // overrun the buffer.
    char text[1024];
    // The row itself is the format: it may hold at most two %s, filled in the order first, second.
    // A row with one %s ignores the second text. Row 30 called with "1.3" and "1.2" gives "A new
    // version is available: 1.3 (you have 1.2)...".
    std::snprintf(text, sizeof text, launcherText(row), first, second);
    return text;
}

// Touch layouts get taller buttons: at a scale of 2 a button is 88 pixels high with touch and 80
// without.
float buttonHeight(const LauncherLayout& layout) { return (layout.touch ? 44.0f : 40.0f) * layout.uiScale; }

// Two buttons side by side across the available width: where each starts and their size.
void sideBySide(const LauncherLayout& layout, ImVec2& left, ImVec2& right, ImVec2& size) {
    // The gap is taken off before halving, so both buttons and the gap fill the width exactly.
    // With 410 pixels available at scale 1 each button is 200 wide and the right one starts 210
    // after the left.
    const float gap = 10 * layout.uiScale;
    size = ImVec2((ImGui::GetContentRegionAvail().x - gap) / 2, buttonHeight(layout));
    // Screen coordinates, read from the cursor without moving it: call this right before drawing
    // the buttons, after everything that stands above them.
    left = ImGui::GetCursorScreenPos();
    right = ImVec2(left.x + size.x + gap, left.y);
}

// For a popup with a single button; it has the height of the paired buttons, so the popup keeps
// its height when the update state changes from one kind to the other.
ImVec2 fullWidth(const LauncherLayout& layout) { return ImVec2(ImGui::GetContentRegionAvail().x, buttonHeight(layout)); }

// The common end of every popup: a space of 4a below the buttons, the popup and its padding.
void endLauncherPopup(const LauncherLayout& layout) {
    // Call this only after beginLauncherPopup returned true, and on every path from there, or
    // ImGui's popup and style stacks no longer balance. The space must come before EndPopup to
    // count as part of the popup's content.
    ImGui::Dummy(ImVec2(1, 4 * layout.uiScale));
    ImGui::EndPopup();
    ImGui::PopStyleVar();
}

} // namespace

// Every reading of elapsed time here goes through this function, so a test can move time on
// without waiting.
uint64_t launcherTicks() { return testClock ? testClock() : SDL_GetTicks64(); }

// The clock stays in place until it is set again, so a test has to put null back. A start time
// taken from one clock must not be compared with a reading of the other.
void setLauncherClockForTests(LauncherClock clock) { testClock = clock; }

// An empty list gives an empty text. Six names are listed in full without dots; with seven, the
// first six are followed by ", ...".
std::string formatMissingFilesList(const std::vector<std::string>& missingFiles) {
    std::string text;
    // Stops at the end of the list or at the limit, whichever comes first; the separator goes
    // before each name but the first, so none is left at the end.
    for (size_t i = 0; i < missingFiles.size() && i < listedMissingFiles; ++i)
        text += (i ? ", " : "") + missingFiles[i];
    // Strictly more than the limit, so the dots appear only when a name was really left out.
    if (missingFiles.size() > listedMissingFiles)
        text += ", ...";
    return text;
}

// Closes by its own button or by the cancel button's request. Opening the project page leaves the
// popup open.
void drawAboutPopup(const LauncherFonts& fonts, const LauncherLayout& layout) {
    if (!beginLauncherPopup("##aboutPopup", layout))
        return;
    popupTitle(fonts, "Orvane: Newlume");
    ImGui::TextColored(colourOf(colTextDim), "v%s", getLauncherVersion());
    ImGui::Spacing();
    wrappedText(colText, launcherText(76));
    ImGui::Spacing();
    wrappedText(colAccent, launcherText(40));
    ImGui::Spacing();
    wrappedText(colTextDim, launcherText(77));
    ImGui::Spacing();
    wrappedText(colText, launcherText(42));
    ImGui::Spacing();
    ImGui::Spacing();
    ImVec2 left, right, size;
    sideBySide(layout, left, right, size);
    if (drawAccentButton("##aboutGithub", launcherText(43), left, size, fonts[1], true))
        openWebAddress("GitHub", projectPage);
    // The button is drawn before the request is looked at, so it is still on screen in the frame
    // that closes the popup.
    const bool close = drawPlainButton("##aboutClose", launcherText(37), right, size, fonts[1]);
    // CloseCurrentPopup marks the popup as closed but does not end its drawing, so the code still
    // has to run on to endLauncherPopup.
    if (close || aboutCloseRequest)
        ImGui::CloseCurrentPopup();
    // Cleared whether or not it was set, so an answered request cannot close the popup again the
    // next time it opens.
    aboutCloseRequest = false;
    endLauncherPopup(layout);
}

// The updater's state picks both the message and the buttons: a choice in state 3, an accept
// button that ends the launcher in state 6, no button in states 1 and 5, and a close button in the
// rest.
void drawUpdatePopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    if (!beginLauncherPopup("##updatePopup", layout))
        return;
    // A build without release addresses says so (-1) in place of advice that could never come true.
    const int32_t u = updaterHasReleaseAddress() ? getUpdateState() : -1;
    // Held in a local string because the c_str() pointers handed to formatRow below must stay
    // valid during the calls.
    const std::string latest = getLatestVersion();
    const char* version = getLauncherVersion();
    popupTitle(fonts, launcherText(26));
    ImGui::Spacing();
    // The state was read once above, so the message and the buttons below cannot disagree within a
    // frame, even if the updater moves on meanwhile.
    switch (u) {
    case -1: wrappedText(colTextDim, launcherText(79)); break;
    // State 0 shares the text of state 1 but still gets the close button below.
    case 0:
    case 1: wrappedText(colText, launcherText(27)); break;
    case 2: wrappedText(colText, formatRow(28, version).c_str()); break;
    case 3: wrappedText(colText, formatRow(30, latest.c_str(), version).c_str()); break;
    case 4: wrappedText(colError, launcherText(29)); break;
    case 5: wrappedText(colText, formatRow(33, latest.c_str()).c_str()); break;
    case 6: wrappedText(colText, formatRow(34, latest.c_str()).c_str()); break;
    case 8: wrappedText(colError, launcherText(80)); break;
    case 9: wrappedText(colError, launcherText(81)); break;
    // Any other value, 7 included, is reported as a failed install with a close button, so the
    // popup can always be left.
    default: wrappedText(colError, launcherText(35)); break;
    }
    ImGui::Spacing();
    ImGui::Spacing();
    // Taken and cleared before the branches, so that a request made in state 1 or 5, which have no
    // button, is dropped. Left standing, it would close the popup as soon as the state changed.
    const bool closeRequest = updateCloseRequest;
    updateCloseRequest = false;
    if (u == 3) {
        ImVec2 left, right, size;
        sideBySide(layout, left, right, size);
        // Starting the install does not close the popup, so it stays to show the states that
        // follow.
        if (drawAccentButton("##updateInstall", launcherText(31), left, size, fonts[1], true))
            startUpdateInstall();
        // The button comes first in the condition: with closeRequest in front, || would skip the
        // call and the button would be missing for a frame.
        if (drawPlainButton("##updateLater", launcherText(32), right, size, fonts[1]) || closeRequest)
            ImGui::CloseCurrentPopup();
    } else if (u == 6) {
        // The program has been updated by now, so the cancel button counts as accepting: both ways
        // ask the launcher to quit instead of just closing the popup.
        if (drawAccentButton("##updateAccept", launcherText(36), ImGui::GetCursorScreenPos(), fullWidth(layout), fonts[1], true) ||
            closeRequest)
            state.quitRequested = true;
    } else if (u == 1 || u == 5) {
        ImGui::Dummy(fullWidth(layout)); // keeps the popup's size while it works
    } else {
        if (drawPlainButton("##updateClose", launcherText(37), ImGui::GetCursorScreenPos(), fullWidth(layout), fonts[1]) ||
            closeRequest)
            ImGui::CloseCurrentPopup();
    }
    endLauncherPopup(layout);
}

// Warns before a game is started, in one of two forms: files are missing (their names are listed)
// or files are in no known edition (a checkbox offers to silence the warning). Until a button is
// pressed the popup stays and state.pendingPlay is left alone.
void drawFilesPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    if (!beginLauncherPopup("##filesPopup", layout))
        return;
    // Missing files win over unknown ones: when both hold, only the missing ones are spoken of.
    const bool missing = !state.missingFiles.empty();
    popupTitle(fonts, launcherText(missing ? 61 : 55));
    wrappedText(colText, launcherText(missing ? 62 : 56));
    ImGui::Spacing();
    if (missing)
        wrappedText(colTextDim, formatMissingFilesList(state.missingFiles).c_str());
    else
        ImGui::Checkbox(launcherText(63), &dontWarnAgain);
    ImGui::Spacing();
    ImVec2 left, right, size;
    sideBySide(layout, left, right, size);
    // Both buttons are drawn before either result is acted on, so a click on one does not make the
    // other vanish in that frame.
    const bool play = drawAccentButton("##filesPlay", launcherText(57), left, size, fonts[1], true);
    const bool cancel = drawPlainButton("##filesCancel", launcherText(58), right, size, fonts[1]);
    if (play) {
        ImGui::CloseCurrentPopup();
        // The test of missing is needed besides the tick: a tick set while the files were merely
        // unknown must not silence a warning about missing ones.
        if (!missing && dontWarnAgain) {
            acceptCheckedFiles();
            state.filesAccepted = true;
            launcherLog("Game files in no known edition: the player chose not to be warned again");
        }
        dontWarnAgain = false;
        launcherLog("Game files %s: playing anyway", missing ? "missing" : "in no known edition");
        // The id is moved into a local string before the call, so it stays valid whatever
        // playChosenGame does to the state.
        const std::string gameId = std::move(state.pendingPlay);
        // A moved-from string is valid but its content is unspecified; clearing it makes sure that
        // no game is left pending.
        state.pendingPlay.clear();
        playChosenGame(state, gameId);
    } else if (cancel) {
        // Cancelling drops the tick as well as the waiting game, so a tick without "Play anyway"
        // accepts nothing.
        ImGui::CloseCurrentPopup();
        dontWarnAgain = false;
        state.pendingPlay.clear();
    }
    endLauncherPopup(layout);
}

// Asks whether to play with the old options after the options file at state.unsavedOptionsPath
// could not be written. That path doubles as the signal to open the popup.
void drawOptionsNotSavedPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    // The popup opens itself for as long as the path is not empty. Both buttons therefore have to
    // clear the path, or the popup would be back in the next frame.
    if (!state.unsavedOptionsPath.empty() && !ImGui::IsPopupOpen("##optionsPopup"))
        ImGui::OpenPopup("##optionsPopup");
    if (!beginLauncherPopup("##optionsPopup", layout))
        return;
    popupTitle(fonts, launcherText(64));
    wrappedText(colText, launcherText(65));
    ImGui::Spacing();
    wrappedText(colTextDim, state.unsavedOptionsPath.c_str());
    ImGui::Spacing();
    ImVec2 left, right, size;
    sideBySide(layout, left, right, size);
    const bool play = drawAccentButton("##optionsPlay", launcherText(57), left, size, fonts[1], true);
    const bool cancel = drawPlainButton("##optionsCancel", launcherText(58), right, size, fonts[1]);
    if (play) {
        ImGui::CloseCurrentPopup();
        launcherLog("Options not saved: playing anyway with the old ones");
        const std::string gameId = std::move(state.pendingPlay);
        state.pendingPlay.clear();
        // Cleared before the start and not after it, so a path that the start itself may set is
        // kept and brings the popup up again.
        state.unsavedOptionsPath.clear();
        startChosenGame(state, gameId);
    } else if (cancel) {
        ImGui::CloseCurrentPopup();
        state.pendingPlay.clear();
        state.unsavedOptionsPath.clear();
    }
    endLauncherPopup(layout);
}

// Shows the progress of a files check that takes longer than the delay. The player cannot close
// it; it goes when state.fileCheckRunning turns false.
void drawCheckPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    // The delay must be exceeded: at 300 ms nothing opens, at 301 ms the popup does. Any open
    // popup holds it back, including one that another function opened earlier in this frame, and
    // its own, which is thus not opened twice.
    if (state.fileCheckRunning && launcherTicks() - state.fileCheckStartTicks > checkPopupDelayMs &&
        !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        ImGui::OpenPopup("##checkPopup");
    if (!beginLauncherPopup("##checkPopup", layout))
        return;
    if (!state.fileCheckRunning)
        ImGui::CloseCurrentPopup(); // still drawn in this frame
    popupTitle(fonts, launcherText(59));
    ImGui::Spacing();
    const FileCheckProgress progress = getFileCheckProgress();
    char text[32];
    // Two ints take at most 11 characters each, so with the separator and the final null the text
    // always fits in 32.
    std::snprintf(text, sizeof text, "%d / %d", progress.filesDone, progress.filesTotal);
    // Until the total is known the bar is empty and nothing is divided by zero. With 3 of 12 files
    // done it is filled to 0.25 and reads "3 / 12".
    const bool counted = progress.filesTotal >= 1;
    // ImGui fills a progress bar with its histogram colour, so that is the one to change.
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, colAccent);
    // The text for an unknown total is empty and not null, because ImGui writes a percentage of
    // its own when it is given null.
    ImGui::ProgressBar(counted ? float(progress.filesDone) / float(progress.filesTotal) : 0.0f,
                       ImVec2(ImGui::GetContentRegionAvail().x, 22 * layout.uiScale), counted ? text : "");
    ImGui::PopStyleColor();
    endLauncherPopup(layout);
}

// Acts on the release of the button, and only if the press began while a window that it may close
// was open; holding the button closes one window, not several. Call it once per frame, after
// NewFrame and before the windows are drawn: a second call in the same frame would see an
// unchanged frame number and start the watch afresh.
void watchCancelButton() {
    // Needs a current ImGui context; the pointer is followed without a test for null.
    const ImGuiContext& g = *GImGui;
    // Frames count up from the start of each context, so one made where a freed one lay starts too.
    if (cancelWatch.context != &g || g.FrameCount <= cancelWatch.frame)
        cancelWatch = CancelWatch{&g};
    cancelWatch.frame = g.FrameCount;
    const bool down = ImGui::GetIO().NavInputs[ImGuiNavInput_Cancel] > 0.0f;
    // Compared before wasDown is updated on the next line; the other way round no press would ever
    // be seen.
    const bool pressed = down && !cancelWatch.wasDown;
    cancelWatch.wasDown = down;
    // The popups are opened and drawn at the top level, where this runs: the context holds which
    // are open.
    const bool advancedOpen = ImGui::IsPopupOpen("##advancedPopup");
    const bool updateOpen = ImGui::IsPopupOpen("##updatePopup");
    const bool aboutOpen = ImGui::IsPopupOpen("##aboutPopup");
    // While a binding is being captured the option windows do not count as open, so the cancel
    // button can be pressed for the binding. Such a press does not arm the watch, so its release
    // closes nothing either, even if the capture has ended by then. The update and about popups
    // are not affected.
    const bool optionWindowOpen =
        (advancedOpen || isControlsWindowOpen() || isAudioWindowOpen()) && !isCapturingLauncherBinding();
    const bool windowOpen = optionWindowOpen || updateOpen || aboutOpen;
    // Uses the previous frame's note on purpose: NewFrame may already have closed the list with
    // this very press, and the context would no longer show that it was there.
    if (windowOpen && !cancelWatch.nonModalPopupOnTop && pressed)
        cancelWatch.armed = true;
    // Which windows are open is judged anew at the release. If none is open any more, the watch is
    // disarmed and no request is made.
    if (cancelWatch.armed && !down) {
        cancelWatch.armed = false;
        // One release makes one request, to the first match in this order: update, about,
        // controls, audio, advanced. Controls and audio come before advanced, so with both open
        // the advanced popup stays.
        if (updateOpen)
            updateCloseRequest = true;
        else if (aboutOpen)
            aboutCloseRequest = true;
        else if (optionWindowOpen && isControlsWindowOpen())
            requestControlsWindowClose();
        else if (optionWindowOpen && isAudioWindowOpen())
            requestAudioWindowClose();
        else if (optionWindowOpen && advancedOpen)
            advancedCloseRequest = true;
    }
    // A combo box's list on top: the press that closes it must not also close the window behind.
    cancelWatch.nonModalPopupOnTop = !g.OpenPopupStack.empty() && g.OpenPopupStack.back().Window &&
                                     !(g.OpenPopupStack.back().Window->Flags & ImGuiWindowFlags_Modal);
}

// Runs every frame whether or not anything is open. The order matters for the check popup: coming
// after the options popup, it sees one that was opened in this same frame and holds back.
void drawLauncherPopups(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    drawAdvancedPopup(state, fonts, layout);
    drawControlsAndAudioWindows(state, fonts, layout);
    drawUpdatePopup(state, fonts, layout);
    drawAboutPopup(fonts, layout);
    drawFilesPopup(state, fonts, layout);
    drawOptionsNotSavedPopup(state, fonts, layout);
    drawCheckPopup(state, fonts, layout);
    drawFolderChooser(fonts, layout);
}
