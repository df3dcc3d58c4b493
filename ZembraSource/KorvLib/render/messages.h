// The centred message functions and the five message slots of script messages.
#pragma once
#include <cstdint>

struct TextEntry;

struct MessageSlot {
    TextEntry* entry = nullptr; // null: free
    int16_t ticks = 0;
};

constexpr int messageSlotCount = 5;

// Draws and ages the slots; true when one held a message.
bool drawGameMessages();
