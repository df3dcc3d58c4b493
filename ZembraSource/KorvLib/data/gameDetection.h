// Which of the five games the data folder holds.
#pragma once

enum GameId { VELD1 = 0, PIMB = 1, VELD2 = 2, VELD3 = 3, ORVANE = 4 };

// The detected game (a GameId); set by game detection before anything game-specific runs.
extern int gameId;
