// The opcode handlers the interpreter has so far, by group.
#pragma once

struct LifeRun;

// Control flow: IFs, GOTO, SWITCH, CASE, MULTI_CASE, END, RETURN and the empty opcode.
void lifeIfCompare(LifeRun& run);
void lifeIfRange(LifeRun& run);
void lifeGoto(LifeRun& run);
void lifeSwitch(LifeRun& run);
void lifeCase(LifeRun& run);
void lifeMultiCase(LifeRun& run);
void lifeEnd(LifeRun& run);
void lifeNothing(LifeRun& run);
// Game variables: VAR, INC, DEC, ADD, SUB.
void lifeVar(LifeRun& run);
void lifeInc(LifeRun& run);
void lifeDec(LifeRun& run);
void lifeAdd(LifeRun& run);
void lifeSub(LifeRun& run);
