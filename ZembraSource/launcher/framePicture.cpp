// What a frame's drawing would put on the window, written down so that a frame drawing the same
// picture as the one on the window is known before anything is drawn: on a software GL, drawing
// and presenting an unchanged window costs nearly all of an idle launcher's time.
#include "launcher/launcherScreens.h"

#include <imgui.h>

namespace {

void put(std::vector<uint8_t>& out, const void* bytes, size_t count) {
    const auto* first = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), first, first + count);
}

template <class Value> void putValue(std::vector<uint8_t>& out, const Value& value) { put(out, &value, sizeof value); }

// A vertex is its position, texture place and colour, with no padding: the buffers go in whole.
static_assert(sizeof(ImDrawVert) == sizeof(ImVec2) * 2 + sizeof(ImU32));

// Everything the renderer's back end reads of the draw data (a command field by field: its padding
// holds no picture).
void describePicture(const ImDrawData& drawData, std::vector<uint8_t>& out) {
    out.clear();
    putValue(out, drawData.DisplayPos);
    putValue(out, drawData.DisplaySize);
    putValue(out, drawData.FramebufferScale);
    putValue(out, drawData.CmdListsCount);
    for (int list = 0; list < drawData.CmdListsCount; ++list) {
        const ImDrawList& drawList = *drawData.CmdLists[list];
        putValue(out, drawList.VtxBuffer.Size);
        put(out, drawList.VtxBuffer.Data, size_t(drawList.VtxBuffer.Size) * sizeof(ImDrawVert));
        putValue(out, drawList.IdxBuffer.Size);
        put(out, drawList.IdxBuffer.Data, size_t(drawList.IdxBuffer.Size) * sizeof(ImDrawIdx));
        putValue(out, drawList.CmdBuffer.Size);
        for (const ImDrawCmd& command : drawList.CmdBuffer) {
            putValue(out, command.ClipRect);
            putValue(out, command.TextureId);
            putValue(out, command.VtxOffset);
            putValue(out, command.IdxOffset);
            putValue(out, command.ElemCount);
            putValue(out, command.UserCallback);
            putValue(out, command.UserCallbackData);
        }
    }
}

} // namespace

bool isNewPicture(FramePicture& picture, const ImDrawData* drawData) {
    if (!drawData || !drawData->Valid) {
        picture.shown = false;
        return true;
    }
    describePicture(*drawData, picture.next);
    if (picture.shown && picture.next == picture.current)
        return false;
    picture.current.swap(picture.next);
    picture.shown = true;
    return true;
}
