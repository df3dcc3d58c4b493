// What the start routines of the four older games share.
#pragma once

// Starts the game on a floor and room in a mode (1 play, 0 an intro or a demonstration), with a
// line in the log; false when the player left it through the pause menu.
bool startGame(int floor, int room, int mode);
// The main menu's load choice: the slot screen, and when a save was loaded the game played from
// it until it ends, then a fade out.
void playSavedGame();
// The main menu's quit choice.
void quitFromMenu();
// The game constant of a logical number (0 when the game has none), and setting it when it has.
int gameConstant(int id);
void setGameConstant(int id, int value);
