// The two lines that tell the player a save or a load failed, in each interface language the
// launcher offers (plain letters: the games' fonts have no accents in common).
#include "frontend/saveSlots.h"

#include "data/data.h"

namespace {

const SaveFailureTexts kTexts[] = {
    {"en", "Slot %d", "could not be saved", "could not be loaded"},
    {"es", "Ranura %d", "no se pudo guardar", "no se pudo cargar"},
    {"fr", "Emplacement %d", "sauvegarde impossible", "chargement impossible"},
    {"it", "Slot %d", "salvataggio non riuscito", "caricamento non riuscito"},
    {"de", "Platz %d", "Speichern fehlgeschlagen", "Laden fehlgeschlagen"},
};

} // namespace

const SaveFailureTexts& saveFailureTexts(const std::string& languageCode) {
    for (const SaveFailureTexts& texts : kTexts)
        if (languageCode == texts.code)
            return texts;
    return kTexts[0];
}

const SaveFailureTexts& saveFailureTexts() { return saveFailureTexts(readLauncherSetting("ui.language")); }
