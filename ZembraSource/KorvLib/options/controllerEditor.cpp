// The Controller tab's picture: the controller drawing with a line from each part to its row in one
// of two columns, which names the part and what it does; a click on either opens its choices.
#include "frontend/frontend.h"
#include "options/controlsEditor.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// With ImGui's default packing these read alpha, blue, green, red from the high byte down, so
// 0xff2860e2 is an opaque orange with red e2.
constexpr ImU32 kAssignedLine = 0xff2860e2, kFreeLine = 0xc85e5862, kAssignedRing = 0xe62860e2;
constexpr ImU32 kHighlight = 0xff70a0f6, kNameColour = 0xff928e9c, kActionColour = 0xffdee2ea, kFreeColour = 0xff5e5862;
constexpr ImU32 kGlyphColour = 0xebffffff;
// Height over width, used when the style brings no aspect of its own.
constexpr float kDefaultAspect = 0.616f;
// The first six parts go left and the remaining nine right, so this has to agree with the order of
// getPadParts.
constexpr int kLeftColumnParts = 6;

bool isAssigned(const BindingLists& lists, const PadPart& part) {
    return part.group ? isPadGroupMoving(lists, part) : findActionOfBinding(lists, part.binding) >= 0;
}

// A group shows either the move row or the not-used row; a single part shows the row of the first
// action that holds its binding.
int actionRowOf(const BindingLists& lists, const PadPart& part) {
    if (part.group)
        return isPadGroupMoving(lists, part) ? kRowMove : kRowNotUsed;
    return getControllerActionRow(findActionOfBinding(lists, part.binding));
}

// The height of a row's centre: rows spread evenly between half a row below the top and half a
// row above the bottom; a column of one row sits in the middle.
float rowCentre(int index, int count, float top, float height, float rowH) {
    // One row would make the division below a division by zero.
    if (count <= 1)
        return top + height * 0.5f;
    // With top 0, height 300, row height 30 and six rows, the centres run from 15 to 285 in steps
    // of 54, so index 1 stands at 69.
    const float first = top + rowH * 0.5f, last = top + height - rowH * 0.5f;
    return first + (last - first) * float(index) / float(count - 1);
}

// The choice list of the chosen part; true on a change.
bool drawChoicePopup(ControlsEditorState& state, BindingLists& lists, const OptionsUiStyle& style, int language, PadStyle padStyle,
                     int32_t controllerType) {
    // BeginPopup is false while the list is closed, and EndPopup may only follow a true result.
    if (!ImGui::BeginPopup("##padChoice"))
        return false;
    bool changed = false;
    // The clamp keeps the table access in range whatever part number the state holds.
    const PadPart& part = getPadParts()[std::clamp(state.selectedPart, 0, kPadPartCount - 1)];
    ImGui::TextColored(style.titleColour, "%s", getPadPartLabel(part, language, padStyle, controllerType).c_str());
    ImGui::Separator();
    if (part.group) {
        const bool moving = isPadGroupMoving(lists, part);
        // A click on the choice already in force is no change, so the caller is not told of an
        // edit that did nothing.
        if (ImGui::Selectable(optionsText(kRowMove, language), moving) && !moving) {
            // Up merely stands for "assigned" here: a group takes all four directions for any
            // action but -1.
            assignPadPart(lists, part, ACTION_UP);
            changed = true;
        }
        if (ImGui::Selectable(optionsText(kRowNotUsed, language), !moving) && moving) {
            assignPadPart(lists, part, -1);
            changed = true;
        }
    } else {
        // With nothing bound this is -1, which equals the "none" choice, so that entry is shown as
        // selected. An action outside the choices leaves them all unselected.
        const int current = findActionOfBinding(lists, part.binding);
        for (int choice : padChoices) {
            const bool selected = choice == current;
            if (ImGui::Selectable(optionsText(getControllerActionRow(choice), language), selected) && !selected) {
                assignPadPart(lists, part, choice);
                changed = true;
            }
        }
    }
    ImGui::EndPopup();
    return changed;
}

} // namespace

// The PlayStation signs are drawn as strokes, so they need no font glyphs; the other styles print
// a letter centred on the point.
void drawFaceButtonGlyph(ImDrawList* drawList, const ImVec2& centre, float size, const PadPart& part, PadStyle style) {
    const int button = part.binding.code;
    if (style == PadStyle::PlayStation) {
        // At size 20 the half extent is 8.4 and the stroke 2.4; below size 12.5 the stroke stays
        // at 1.5 so it does not fade.
        const float r = 0.42f * size, thickness = std::max(0.12f * size, 1.5f);
        switch (button) {
        case 0:
            drawList->AddLine(ImVec2(centre.x - r, centre.y - r), ImVec2(centre.x + r, centre.y + r), kGlyphColour, thickness);
            drawList->AddLine(ImVec2(centre.x - r, centre.y + r), ImVec2(centre.x + r, centre.y - r), kGlyphColour, thickness);
            break;
        case 1: drawList->AddCircle(centre, r, kGlyphColour, 0, thickness); break;
        case 2: {
            // The square is drawn a little smaller than the circle's radius, since its corners
            // reach further out.
            const float h = 0.85f * r;
            drawList->AddRect(ImVec2(centre.x - h, centre.y - h), ImVec2(centre.x + h, centre.y + h), kGlyphColour, 0.0f, 0, thickness);
            break;
        }
        default:
            drawList->AddTriangle(ImVec2(centre.x, centre.y - r), ImVec2(centre.x + r, centre.y + 0.75f * r),
                                  ImVec2(centre.x - r, centre.y + 0.75f * r), kGlyphColour, thickness);
            break;
        }
        return;
    }
    // Both tables are indexed by button code. Nintendo pads swap the letters within each pair, so
    // code 0 prints B there and A elsewhere.
    static const char* const standard[4] = {"A", "B", "X", "Y"};
    static const char* const nintendo[4] = {"B", "A", "Y", "X"};
    // Codes outside the tables draw nothing.
    if (button < 0 || button > 3)
        return;
    const char* letter = (style == PadStyle::Nintendo ? nintendo : standard)[button];
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, letter);
    drawList->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), kGlyphColour, letter);
}

// Sizes the columns from their texts, fits the picture between them, then draws each part's line,
// row and click areas. A click only chooses a part; the popup drawn at the end makes the edit.
bool drawControllerEditor(ControlsEditorState& state, BindingLists& lists, const OptionsUiStyle& style, int language,
                          const ControllerFrameState* input, const ImVec2& areaSize) {
    // The part helpers look up lists by action number, so each action needs a list, even an empty
    // one.
    lists.resize(GAME_ACTION_COUNT);
    // Type 0 stands in when no controller is open, so the picture can be edited without one.
    const int32_t controllerType = input && input->controllerOpen ? input->controllerType : 0;
    const PadStyle padStyle = padStyleOfType(controllerType);
    const PadPart* parts = getPadParts();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float areaW = areaSize.x, areaH = areaSize.y, fs = ImGui::GetFontSize();

    // Measures each text a row can show, not just the current ones, so the columns keep their
    // width when an assignment changes.
    float textW = 0.0f;
    for (int choice : padChoices)
        textW = std::max(textW, ImGui::CalcTextSize(optionsText(getControllerActionRow(choice), language)).x);
    for (int row : {kRowMove, 111, 113})
        textW = std::max(textW, ImGui::CalcTextSize(optionsText(row, language)).x);
    // Long translations are held to 30% of the area, which leaves room for the picture.
    const float colW = std::min(0.3f * areaW, textW + fs);

    const float aspect = style.drawingAspect > 0.0f ? style.drawingAspect : kDefaultAspect;
    // The picture takes the smaller of what the height and the width allow. An area of 900 by 400
    // with columns of 200, font size 16 and aspect 0.616 allows 649 by height and 468 by width, so
    // it becomes 468 by about 288.
    const float picW = std::min(areaH / aspect, std::max(0.3f * areaW, areaW - 2.0f * colW - 2.0f * fs));
    const float picH = picW * aspect;
    const ImVec2 pic(origin.x + (areaW - picW) * 0.5f, origin.y + (areaH - picH) * 0.5f);
    if (style.drawingTexture)
        draw->AddImage(style.drawingTexture, pic, ImVec2(pic.x + picW, pic.y + picH));

    // Two text lines, the name and the action, with a small gap.
    const float rowH = 2.0f * fs + 2.0f;
    int chosen = -1;
    for (int k = 0; k < kPadPartCount; ++k) {
        const PadPart& part = parts[k];
        const bool left = k < kLeftColumnParts;
        // Rows count from zero in each column: part 8 is row 2 of the nine on the right.
        const int index = left ? k : k - kLeftColumnParts;
        const int count = left ? kLeftColumnParts : kPadPartCount - kLeftColumnParts;
        const float rowY = rowCentre(index, count, origin.y, areaH, rowH);
        const float columnX = left ? origin.x : origin.x + areaW - colW;
        // The column edge that faces the picture; texts align to it and the lines start from it.
        const float innerX = left ? columnX + colW : columnX;
        const float outward = left ? 1.0f : -1.0f; // from the column toward the picture
        const bool assigned = isAssigned(lists, part);

        const ImVec2 point(pic.x + part.x * picW, pic.y + part.y * picH);
        // The line leaves the row level, then bends here toward the part's point.
        const ImVec2 elbow(innerX + outward * 0.6f * fs, rowY);
        const ImU32 line = assigned ? kAssignedLine : kFreeLine;
        draw->AddLine(point, elbow, line, 1.5f);
        draw->AddLine(ImVec2(innerX + outward * 2.0f, rowY), elbow, line, 1.5f);
        draw->AddCircleFilled(point, 3.0f, line);
        if (assigned && part.radius > 0.0f)
            draw->AddCircle(point, part.radius * picW, kAssignedRing, 0, 2.0f);

        // The button names repeat for each part, so the part number is what keeps their ids apart.
        ImGui::PushID(k);
        ImGui::SetCursorScreenPos(ImVec2(columnX, rowY - rowH * 0.5f));
        // The row is an invisible button with the texts drawn over it, so the whole row can be
        // clicked and focused.
        if (ImGui::InvisibleButton("##padText", ImVec2(colW, rowH)))
            chosen = k;
        // A focus frame shows only while ImGui displays its navigation highlight, not after plain
        // mouse use.
        const bool navVisible = !ImGui::GetCurrentContext()->NavDisableHighlight;
        const bool focused = ImGui::IsItemFocused() && navVisible;
        const bool highlighted = ImGui::IsItemHovered() || focused;
        if (focused) {
            // These rectangles belong to the last item, so they are read before the picture's own
            // button is made.
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            draw->AddRect(ImVec2(a.x - 3, a.y - 3), ImVec2(b.x + 3, b.y + 3), kHighlight, 6.0f, 0, 2.0f);
        }

        const std::string name = getPadPartLabel(part, language, padStyle, controllerType);
        const char* does = optionsText(actionRowOf(lists, part), language);
        const float nameW = ImGui::CalcTextSize(name.c_str()).x, doesW = ImGui::CalcTextSize(does).x;
        const float nameX = left ? innerX - nameW : innerX, doesX = left ? innerX - doesW : innerX;
        // The name ends at the row's centre and the action starts just below it. Left texts are
        // shifted by their width so they end at the inner edge.
        draw->AddText(ImVec2(nameX, rowY - fs), highlighted ? kHighlight : kNameColour, name.c_str());
        draw->AddText(ImVec2(doesX, rowY + 1.0f), highlighted ? kHighlight : assigned ? kActionColour : kFreeColour, does);

        if (part.clickable) {
            // Small parts get at least 0.6 of the font size as radius, so they can still be hit.
            const float r = std::max(0.6f * fs, part.radius * picW);
            ImGui::SetCursorScreenPos(ImVec2(point.x - r, point.y - r));
            if (ImGui::InvisibleButton("##padPart", ImVec2(2.0f * r, 2.0f * r)))
                chosen = k;
            if (ImGui::IsItemHovered())
                draw->AddCircle(point, r, kHighlight, 0, 1.5f);
        }
        ImGui::PopID();
    }
    // A second pass puts the signs over the lines and rings. It picks parts with no text row and a
    // label of exactly one character.
    for (int k = 0; k < kPadPartCount; ++k)
        if (parts[k].labelRow == kRowNotUsed && parts[k].label[0] && !parts[k].label[1])
            drawFaceButtonGlyph(draw, ImVec2(pic.x + parts[k].x * picW, pic.y + parts[k].y * picH), fs, parts[k], padStyle);

    if (chosen >= 0) {
        state.selectedPart = chosen;
        // Opened after PopID, so its id matches the one drawChoicePopup asks for; inside the loop
        // it would carry the part number and never show.
        ImGui::OpenPopup("##padChoice");
    }
    const bool changed = drawChoicePopup(state, lists, style, language, padStyle, controllerType);
    // The rows moved the cursor about; going back and reserving the whole area lets the caller's
    // layout carry on below it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(areaSize);
    return changed;
}
