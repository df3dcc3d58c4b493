/*
 * Joins the saves folder, slot and extension, adding no separator.
 */
#include "data/data.h"
#include "frontend/frontend.h"

std::string makeSaveFileName(int32_t slot, const char* extension) {
    return std::string(getSavesFolder()) + "SAVE" + std::to_string(slot) + extension;
}
