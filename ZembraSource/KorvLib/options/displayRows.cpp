// The main page's rows that work out their own choices: the picture's resolution, the integer
// scaling size, the 3D resolution under integer scaling, the graphics engine and the antialiasing.
#include "options/options.h"
#include "options/optionsPage.h"

#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds combo rows with Dear ImGui whose choices depend on the aspect and the desktop size. The
// three size rows follow one path: beginOptionRow places label and control, a choices function
// lists the values, a format function turns each into text, and a click writes the value straight
// into the caller's option and logs it. The rows take a column worked out beforehand, as
// mainPageControlColumn does, so that their controls line up. The lists are built anew while a
// combo is open, so they follow a changed aspect or desktop at once.
const int narrowSizes[] = {0, 320, 640, 800, 1024, 1280, 1440, 1600, 1920};
const int wideSizes[] = {0, 800, 1280, 1600, 1920, 2560, 3840};
constexpr int maxIntegerFactor = 21;

std::string sizeText(int width, int height, const char* word = nullptr) {
    char text[64];
    if (word)
        std::snprintf(text, sizeof text, "%d \u00d7 %d (%s)", width, height, word);
    else
        std::snprintf(text, sizeof text, "%d \u00d7 %d", width, height);
    return text;
}

bool isWideAspect(int aspect) { return aspect == 3 || aspect == 4; }

// The width factor of a height factor: the 4:3 picture's pixels are taller than wide.
int widthFactor(int n, int aspect) { return aspect == 0 ? (5 * n + 3) / 6 : n; }

// Searches downwards from wanted for a factor that divides both the width in units of 320 and the
// height in units of 200. For 1920 x 1200 both counts are 6, so wanted 4 gives 3; for 1600 x 1200
// they are 5 and 6, so only 1 is left.
int largestCommonFactor(int fullWidth, int fullHeight, int wanted) {
    // A count of zero would be divisible by every d and let any wanted factor through, so a
    // picture smaller than 320 x 200 ends here with 1.
    if (fullWidth < 320 || fullHeight / 200 < 1)
        return 1;
    const int a = fullWidth / 320, b = fullHeight / 200;
    for (int d = wanted; d > 1; --d)
        if (a % d == 0 && b % d == 0)
            return d;
    return 1;
}

void endOptionRow(const char* help) { helpTooltipForFocusedItem(help); }

} // namespace

// Returns the largest of the minimum and the space each listed label needs, measured from the
// current cursor position. It has to be called where the rows will start, and a row left out of
// the list may push its control past the column.
float holdRowLabels(float minimum, std::initializer_list<int> labelRows, int language, float indent) {
    // A row is its label, the marker after a spacing, and a spacing before the control.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float marker = helpMarkerSize().x;
    float column = minimum;
    for (int row : labelRows)
        column = std::max(column, ImGui::GetCursorPosX() + indent + ImGui::CalcTextSize(optionsText(row, language)).x +
                                      spacing + marker + spacing);
    return column;
}

float mainPageControlColumn(float winW, int language) {
    const float column = holdRowLabels(0.4f * winW, {1, 6, 15, 55, 23, 24, 52}, language);
    // The first result serves as the minimum here, so the indented label can only widen the
    // column.
    return holdRowLabels(column, {46}, language, ImGui::GetStyle().IndentSpacing); // the scanline level
}

void beginOptionRow(float column, const char* label, const char* help) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    helpMarker(help);
    ImGui::SameLine();
    // A label that already reaches past the column keeps its control right behind it; moving the
    // cursor back would draw the control over the text.
    if (ImGui::GetCursorPosX() < column)
        ImGui::SetCursorPosX(column);
    // In ImGui a tiny negative width stretches the next item to the right edge of the content
    // region.
    ImGui::SetNextItemWidth(-FLT_MIN);
}

// The height follows from the width: 1280 gives 1280 × 720 for a wide aspect and 1280 × 960
// otherwise. Width 320 is the exception outside the wide aspects, being 320 × 200 and not 320 ×
// 240. Widths below 1 get a text instead of a size.
std::string formatResolution(int width, int language, int aspect) {
    if (width < 1)
        return optionsText(17, language);
    if (isWideAspect(aspect))
        return sizeText(width, width * 9 / 16);
    if (width != 320)
        return sizeText(width, width * 3 / 4);
    return sizeText(320, 200, optionsText(18, language));
}

// A resolution kept from another aspect may be absent from the list: 1440 still shows as 1440 ×
// 810 in a wide aspect, but no entry is marked.
std::vector<int> resolutionChoices(int aspect) {
    if (isWideAspect(aspect))
        return std::vector<int>(std::begin(wideSizes), std::end(wideSizes));
    return std::vector<int>(std::begin(narrowSizes), std::end(narrowSizes));
}

std::string formatIntegerScale(int value, int aspect, int language) {
    if (value == 0)
        return optionsText(21, language);
    if (value < 0)
        return optionsText(22, language);
    return sizeText(320 * std::max(widthFactor(value, aspect), 1), 200 * value);
}

// Lists the two special values 0 and -1, then the height factors that fit the desktop. On 1920 x
// 1080, aspect 0 leaves only 5 (1280 x 1000), since 6 would need 1200 lines; the other aspects
// leave 1 to 5.
std::vector<int> integerScaleChoices(int aspect, int desktopWidth, int desktopHeight) {
    std::vector<int> choices = {0, -1};
    for (int n = 1; n <= maxIntegerFactor; ++n) {
        const int k = widthFactor(n, aspect);
        // Drops factors whose rounded width is more than 5 % off the exact 5n/6. For n = 4, k is 3
        // and 4 * |18 - 20| = 8 exceeds 4, so it goes; for n = 8, k is 7 and 4 * |42 - 40| = 8
        // just passes. Up to the maximum factor this removes 1 to 4 and 9.
        if (aspect == 0 && 4 * std::abs(6 * k - 5 * n) > n)
            continue;
        // The fit is tested only when both desktop sizes are known; with a zero size the list is
        // not limited by the desktop.
        if (desktopWidth > 0 && desktopHeight > 0 && (320 * std::max(k, 1) > desktopWidth || 200 * n > desktopHeight))
            continue;
        choices.push_back(n);
    }
    return choices;
}

// A factor that does not divide the full size falls to the next lower one that does, and a factor
// below 1 counts as 1, so the result is at least 320 x 200.
void integerResolutionSize(int fullWidth, int fullHeight, int factor, int* width, int* height) {
    const int d = largestCommonFactor(fullWidth, fullHeight, std::max(factor, 1));
    *width = 320 * d;
    *height = 200 * d;
}

// Value 0 stands for the full size and comes first; the true divisors follow from large to small.
// A full size of 1920 x 1200 gives 0, then 3, 2 and 1, that is 960 x 600, 640 x 400 and 320 x 200.
std::vector<IntegerResolutionChoice> integerResolutionChoices(int fullWidth, int fullHeight) {
    std::vector<IntegerResolutionChoice> choices = {{0, fullWidth, fullHeight}};
    for (int e = maxIntegerFactor; e >= 1; --e) {
        // The search returns e itself only when e divides both directions.
        if (largestCommonFactor(fullWidth, fullHeight, e) != e)
            continue;
        // The full size is already in the list as value 0, so its own factor would show the same
        // size twice.
        if (320 * e == fullWidth && 200 * e == fullHeight)
            continue;
        choices.push_back({e, 320 * e, 200 * e});
    }
    return choices;
}

std::string formatIntegerResolution(int width, int height, int language) {
    if (width == 0 || height == 0)
        return optionsText(17, language);
    if (width == 320 && height == 200)
        return sizeText(320, 200, optionsText(18, language));
    return sizeText(width, height);
}

// A null or unknown name gives index 0, so the result can index graphicsEngines without a check.
int findGraphicsEngine(const char* option) {
    for (int i = 0; i < graphicsEngineCount; ++i)
        if (option && std::strcmp(option, graphicsEngines[i].option) == 0)
            return i;
    return 0;
}

void drawResolutionRow(float column, int32_t& resolution, bool disabled) {
    const int language = getUiLanguage();
    const int aspect = options.aspect;
    ImGui::BeginDisabled(disabled);
    beginOptionRow(column, optionsText(15, language), optionsText(16, language));
    // ImGui wants EndCombo only after BeginCombo returned true, whereas EndDisabled must run on
    // each path and therefore stays outside this block.
    if (ImGui::BeginCombo("##resolution", formatResolution(resolution, language, aspect).c_str())) {
        const std::vector<int> sizes = resolutionChoices(aspect);
        for (size_t i = 0; i < sizes.size(); ++i) {
            // The index as ID keeps the entries distinct whatever their texts are.
            ImGui::PushID(int(i));
            if (ImGui::Selectable(formatResolution(sizes[i], language, aspect).c_str(), sizes[i] == resolution)) {
                resolution = sizes[i];
                std::printf("[CFG] Advanced option (F1): resolution=%d\n", int(resolution));
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    endOptionRow(optionsText(16, language));
    ImGui::EndDisabled();
}

void drawIntegerScaleRow(float column, int32_t& integerScale, int aspect) {
    const int language = getUiLanguage();
    int desktopWidth = 0, desktopHeight = 0;
    getWindowDesktopSize(&desktopWidth, &desktopHeight);
    beginOptionRow(column, optionsText(23, language), optionsText(20, language));
    // The preview is made from the stored value even if it no longer fits the desktop; the list
    // then has no marked entry, and the option stays as it is until a choice is made.
    if (ImGui::BeginCombo("##integerScale", formatIntegerScale(integerScale, aspect, language).c_str())) {
        for (int value : integerScaleChoices(aspect, desktopWidth, desktopHeight)) {
            ImGui::PushID(value);
            if (ImGui::Selectable(formatIntegerScale(value, aspect, language).c_str(), value == integerScale)) {
                integerScale = value;
                std::printf("[CFG] Advanced option (F1): integerScale=%d\n", int(integerScale));
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    endOptionRow(optionsText(20, language));
}

void drawIntegerResolutionRow(float column, int32_t& integerResolution, int integerScale, int aspect) {
    const int language = getUiLanguage();
    int desktopWidth = 0, desktopHeight = 0, fullWidth = 0, fullHeight = 0;
    getWindowDesktopSize(&desktopWidth, &desktopHeight);
    // Without an integer size both dimensions become 0, which formatIntegerResolution shows as a
    // text; the list then holds that entry and 320 x 200.
    if (!findIntegerScale(integerScale, aspect, desktopWidth, desktopHeight, &fullWidth, &fullHeight))
        fullWidth = fullHeight = 0;
    int width = fullWidth, height = fullHeight;
    // The preview shows the size the stored factor really leads to. With a full size of 1920 x
    // 1200 a stored 4 shows 960 × 600, and the option itself keeps its 4.
    if (integerResolution > 0)
        integerResolutionSize(fullWidth, fullHeight, integerResolution, &width, &height);
    ImGui::BeginDisabled(integerScale == 0);
    beginOptionRow(column, optionsText(24, language), optionsText(25, language));
    if (ImGui::BeginCombo("##integerResolution", formatIntegerResolution(width, height, language).c_str())) {
        for (const IntegerResolutionChoice& choice : integerResolutionChoices(fullWidth, fullHeight)) {
            ImGui::PushID(choice.value);
            // Sizes are compared instead of values, because different values can mean one size: a
            // stored 6 at 1920 x 1200 marks the full-size entry, whose value is 0.
            const bool selected = choice.width == width && choice.height == height;
            if (ImGui::Selectable(formatIntegerResolution(choice.width, choice.height, language).c_str(), selected)) {
                integerResolution = choice.value;
                std::printf("[CFG] Advanced option (F1): integerResolution=%d\n", int(integerResolution));
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    endOptionRow(optionsText(25, language));
    ImGui::EndDisabled();
}

void drawRendererRow(float column) {
    // Initialised once, when this row is first drawn, and so before the combo below can change the
    // option.
    static const std::string startRenderer = options.renderer; // the engine this run started with
    const int language = getUiLanguage();
    const int current = findGraphicsEngine(options.renderer);
    beginOptionRow(column, optionsText(55, language), optionsText(56, language));
    if (ImGui::BeginCombo("##renderer", graphicsEngines[current].name)) {
        for (int i = 0; i < graphicsEngineCount; ++i)
            if (ImGui::Selectable(graphicsEngines[i].name, i == current)) {
                storeSharedOption(options.renderer, sizeof options.renderer, graphicsEngines[i].option);
                std::printf("[CFG] Advanced option (F1): renderer=%s (from the next start)\n",
                            escapeControlCharacters(options.renderer).c_str());
            }
        ImGui::EndCombo();
    }
    endOptionRow(optionsText(56, language));
    // Comparing indices treats an unknown name like the first engine's, and the notice disappears
    // again when the starting engine is chosen back.
    if (findGraphicsEngine(startRenderer.c_str()) != findGraphicsEngine(options.renderer))
        ImGui::TextColored(uiColour(optionsTitleColour), "%s", optionsText(57, language));
}

void drawAntialiasingRow(float column, int32_t& antialiasing) {
    const int language = getUiLanguage();
    // An out-of-range value is written back as 0, so that the preview and the marked entry agree.
    if (antialiasing < 0 || antialiasing > 1)
        antialiasing = 0;
    beginOptionRow(column, optionsText(52, language), optionsText(53, language));
    if (ImGui::BeginCombo("##antialiasing", antialiasing == 1 ? "FXAA" : optionsText(54, language))) {
        const char* const labels[2] = {optionsText(54, language), "FXAA"};
        for (int value = 0; value < 2; ++value)
            if (ImGui::Selectable(labels[value], antialiasing == value)) {
                antialiasing = value;
                std::printf("[CFG] Advanced option (F1): antialiasing=%d\n", int(antialiasing));
            }
        ImGui::EndCombo();
    }
    endOptionRow(optionsText(53, language));
}
