// The controls window's own pieces: the parts of the controller picture, the helpers that edit the
// binding lists through them, and the picture editor of the Controller tab. Internal to options/.
#pragma once
#include "options/optionsWindowParts.h"

#include <string>
#include <vector>

using BindingLists = std::vector<std::vector<InputBinding>>;

// Rows of the options texts that the controls window names.
constexpr int kRowNotUsed = 104;
constexpr int kRowMove = 105;

// One part of the controller picture: a single button or axis, or a stick or D-pad that stands for
// four bindings (up, down, left, right).
struct PadPart {
    int32_t labelRow = kRowNotUsed; // text row of its name; kRowNotUsed: `label` is the name
    const char* label = "";
    bool group = false;
    InputBinding binding;
    InputBinding groupBindings[4];
    float x = 0, y = 0;  // its point on the drawing, as fractions of the width and height
    float radius = 0;    // its size, as a fraction of the drawing's width
    bool clickable = true;
};
constexpr int kPadPartCount = 15;
// The fifteen parts; 0 to 5 stand in the left column, 6 to 14 in the right one.
const PadPart* getPadParts();

// How the connected controller names its buttons.
enum class PadStyle { Standard = 0, PlayStation = 1, Nintendo = 2 };
PadStyle padStyleOfType(int32_t controllerType);

// The text row of what an action does on the Controller tab (kRowNotUsed for the others).
int getControllerActionRow(int action);
// The choices of a single part, in list order (-1: none).
constexpr int kPadChoiceCount = 6;
extern const int padChoices[kPadChoiceCount];

// A key's name as the keyboard names it; "?" when it has none.
std::string getBindingLabel(const InputBinding& binding);
// The first action 0..11 (not the map) whose list holds an equal binding; -1 when none. Axis
// bindings are equal only in the same direction; keys and buttons whatever their direction flag.
int findActionOfBinding(const BindingLists& lists, const InputBinding& binding);
// Whether a group part's four bindings are in the lists of up, down, left and right.
bool isPadGroupMoving(const BindingLists& lists, const PadPart& part);
// Removes every equal binding from every list, keeping the others in order.
void removeBindingEverywhere(BindingLists& lists, const InputBinding& binding);
// Gives the part to an action (-1: to none). A group goes to up, down, left, right whatever the
// action asked, as long as it is not -1.
void assignPadPart(BindingLists& lists, const PadPart& part, int action);
// The part's printed name for the controller's style (and type: a PS5 names Back "Create").
std::string getPadPartLabel(const PadPart& part, int language, PadStyle style, int32_t controllerType);
// The face-button sign at a point of the drawing, `size` the font size.
void drawFaceButtonGlyph(ImDrawList* drawList, const ImVec2& centre, float size, const PadPart& part, PadStyle style);

// The Controller tab's picture with its parts, in an area of the given size at the cursor; true
// when an edit changed the lists.
bool drawControllerEditor(ControlsEditorState& state, BindingLists& lists, const OptionsUiStyle& style, int language,
                          const ControllerFrameState* input, const ImVec2& areaSize);
