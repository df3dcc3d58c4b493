// Stand-in for the book reader until it is built (replaced by the book screen, its samples and
// its page voices and the document screens): no book has played a sample, no page narration plays,
// and no document or book is shown.
#include "frontend/frontend.h"

int32_t bookLastSample = -1;

void playBookPageVoice(const NarrationRow*, int, int, int) {}

int32_t bookPageTurnAnimation = 0;

void readDocument(int, int, int) {}
void showBook(int, int, int, int, int, int, int, int, int) {}
void stopBookVoice() {}
