// The folder chooser: a modal popup with the folder's path, the list of the folders in it and the
// accept and cancel buttons; arrows, Enter and the gamepad move through it as through the rest.
#include "launcher/folderChooser.h"

#include "data/data.h"
#include "launcher/gameFolders.h"
#include "launcher/launcherColours.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/launcherWidgets.h"
#include "platform/platform.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* popupId = "##folderChooser";

// The chooser between Browse and the player's answer. The list is read when the folder changes,
// not every frame.
struct FolderChooser {
    bool open = false;
    bool openRequested = false; // the popup opens at the next draw, at the popups' level
    bool focusList = false;     // navigation starts on the list's first entry
    std::string title;
    std::string folder;
    std::vector<std::string> children;
};
FolderChooser chooser;
std::string testAnswer;

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The folder as the chooser shows it: absolute, "." and ".." resolved, no trailing separator.
std::string tidyFolder(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::absolute(fs::path(folder), error);
    if (error)
        path = fs::path(folder);
    path = path.lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Names in the order a person reads a list: ASCII case set aside, then bytes to break ties.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = asciiLower(a), lb = asciiLower(b);
    return la != lb ? la < lb : a < b;
}

void showFolder(const std::string& folder) {
    chooser.folder = tidyFolder(folder);
    chooser.children = listChildFolders(chooser.folder);
    chooser.focusList = true;
}

void closeChooser() {
    chooser.open = false;
    chooser.children.clear();
    ImGui::CloseCurrentPopup();
}

// An entry of the list, opened by a click, by the activate input (Space, the gamepad's A) or by
// Enter. The name is drawn as it is (as a label, "##" in it would hide what follows), on its one
// row: what cannot be drawn on one row escaped (a line feed in it would draw over the next entry),
// every other character as it is.
bool folderEntry(const std::string& name) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::Selectable("##entry");
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), textForOneRow(name).c_str());
    return clicked || (ImGui::IsItemFocused() && ImGui::IsNavInputTest(ImGuiNavInput_Input, ImGuiInputReadMode_Pressed));
}

// Navigation starts again on the list's first entry after the folder changed.
void focusLastItemOnce() {
    if (!chooser.focusList)
        return;
    chooser.focusList = false;
    ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
    ImGui::SetScrollY(0);
}

// The list: ".." to the parent folder, then the folders inside; choosing an entry opens it.
void drawFolderList(float height) {
    ImGui::BeginChild("##folderList", ImVec2(0, height), true, ImGuiWindowFlags_NavFlattened);
    ImGui::PushID(chooser.folder.c_str()); // each folder's entries are items of their own
    const fs::path current(chooser.folder);
    std::string next;
    if (current.has_parent_path() && current.parent_path() != current) {
        if (folderEntry(".."))
            next = current.parent_path().string();
        focusLastItemOnce();
    }
    for (size_t i = 0; i < chooser.children.size(); ++i) {
        ImGui::PushID(int(i));
        if (folderEntry(chooser.children[i]))
            next = (current / chooser.children[i]).string();
        focusLastItemOnce();
        ImGui::PopID();
    }
    chooser.focusList = false;
    ImGui::PopID();
    ImGui::EndChild();
    if (!next.empty())
        showFolder(next);
}

} // namespace

std::string folderChooserStart(const std::string& initialFolder) {
    return tidyFolder(!initialFolder.empty() && isFolder(initialFolder) ? initialFolder : homeFolder());
}

std::vector<std::string> listChildFolders(const std::string& folder) {
    std::vector<std::string> visible, hidden;
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder), fs::directory_options::skip_permission_denied, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code kindError;
        if (!entry->is_directory(kindError))
            continue;
        std::string name = entry->path().filename().string();
        (name[0] == '.' ? hidden : visible).push_back(std::move(name));
    }
    std::sort(visible.begin(), visible.end(), lessIgnoringCase);
    std::sort(hidden.begin(), hidden.end(), lessIgnoringCase);
    visible.insert(visible.end(), hidden.begin(), hidden.end());
    return visible;
}

void handOverChosenFolder(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(folderHandoverMutex);
    chosenFolderText = folder;
    chosenFolderPending = true;
}

void takeHandedOverFolder(LauncherState& state) {
    const std::lock_guard<std::mutex> lock(folderHandoverMutex);
    std::string line;
    if (chosenFolderPending && !formatSettingsLine("orvane.dataFolder", chosenFolderText, true, line)) {
        // Only a line feed is more than launcher.cfg holds: stored, it would write lines of its own there.
        chosenFolderPending = false;
        state.statusMessage = launcherText(78);
        launcherLog("ERROR: the chosen folder's name holds a line feed, which launcher.cfg cannot hold: %s not used",
                    chosenFolderText);
    } else if (chosenFolderPending) {
        state.settings.dataFolders[state.chosenGame] = chosenFolderText;
        state.statusMessage.clear();
        chosenFolderPending = false;
        validateDataFolder(state);
        saveLauncherConfig(state.settings);
    }
}

void setFolderChooserAnswerForTests(const std::string& folder) { testAnswer = folder; }

void chooseFolder(SDL_Window* /*window: the chooser is drawn inside it*/, const std::string& initialFolder,
                  const std::string& title) {
    if (!testAnswer.empty()) {
        handOverChosenFolder(testAnswer);
        return;
    }
    chooser.title = title;
    chooser.open = true;
    chooser.openRequested = true;
    showFolder(folderChooserStart(initialFolder));
}

bool isFolderChooserOpen() { return chooser.open; }

std::string getFolderChooserFolder() { return chooser.open ? chooser.folder : std::string(); }

void drawFolderChooser(const LauncherFonts& fonts, const LauncherLayout& layout) {
    if (chooser.openRequested) {
        chooser.openRequested = false;
        ImGui::OpenPopup(popupId);
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float s = layout.uiScale;
    const ImVec2 size(std::min(0.94f * display.x, 640 * s), 0.9f * display.y);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24 * s, 20 * s));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (!ImGui::BeginPopupModal(popupId, nullptr, flags)) {
        ImGui::PopStyleVar();
        chooser.open = false; // closed from elsewhere
        return;
    }
    ImGui::PushFont(fonts[2]);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colAccentLight), "%s", chooser.title.c_str());
    ImGui::PopFont();
    ImGui::PushStyleColor(ImGuiCol_Text, colTextDim);
    ImGui::TextWrapped("%s", launcherText(14));
    ImGui::PopStyleColor();
    ImGui::Spacing();
    textMiddleEllipsis(colText, chooser.folder, ImGui::GetContentRegionAvail().x);

    const float buttonHeight = (layout.touch ? 44.0f : 40.0f) * s, gap = 10 * s;
    // The list takes what the buttons below it leave.
    drawFolderList(std::max(ImGui::GetContentRegionAvail().y - buttonHeight - gap, 40 * s));
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + gap);
    const ImVec2 buttonSize((ImGui::GetContentRegionAvail().x - gap) / 2, buttonHeight);
    const ImVec2 left = ImGui::GetCursorScreenPos(), right(left.x + buttonSize.x + gap, left.y);
    const bool accept = drawAccentButton("##folderAccept", launcherText(36), left, buttonSize, fonts[1], true);
    const bool cancel = drawPlainButton("##folderCancel", launcherText(58), right, buttonSize, fonts[1]) ||
                        ImGui::IsNavInputTest(ImGuiNavInput_Cancel, ImGuiInputReadMode_Pressed);
    if (accept && !chooser.folder.empty()) {
        handOverChosenFolder(chooser.folder);
        closeChooser();
    } else if (cancel) {
        closeChooser();
    }
    ImGui::EndPopup();
    ImGui::PopStyleVar();
}
