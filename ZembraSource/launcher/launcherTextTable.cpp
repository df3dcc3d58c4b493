// The launcher's texts: 82 rows in English, Spanish, French, Italian and German (row r, language l
// at r x 5 + l). Rows that no screen of this launcher shows are empty.
#include "launcher/launcherTexts.h"

// A flat table: row r in language l is at r x 5 + l, so row 30 in Italian is at 30 x 5 + 3 = 153.
// Code refers to rows by number, so an unused row must keep its five empty texts, and new rows
// belong at the end. Neighbouring literals without a comma join into one text; a forgotten comma
// therefore shifts every later text and leaves a null at the end without an error. Rows used as
// formats (28, 30, 33, 34 and 60) need the same placeholders in the same order in each language.
// ImGui reads the texts as UTF-8.
const char* const launcherTexts[launcherTextRows * launcherLanguageCount] = {
    // 0: window title
    "Orvane: Newlume - Launcher", "Orvane: Newlume - Lanzador", "Orvane: Newlume - Lanceur", "Orvane: Newlume - Avvio",
    "Orvane: Newlume - Starter",
    // 1 to 5: not shown
    "Launch Menu", "Menú de inicio", "Menu de lancement", "Menu di avvio", "Startmenü",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    // 6: heading of the option cards
    "Settings", "Ajustes", "Réglages", "Impostazioni", "Einstellungen",
    // 7 to 9: not shown
    "DEFAULT SETTINGS", "AJUSTES PREDETERMINADOS", "RÉGLAGES PAR DÉFAUT", "IMPOSTAZIONI PREDEFINITE", "STANDARDEINSTELLUNGEN",
    "", "", "", "", "",
    "Options changed: click to restore", "Opciones cambiadas: haz clic para restaurar",
    "Options modifiées : cliquez pour rétablir", "Opzioni cambiate: clicca per ripristinare",
    "Optionen geändert: zum Zurücksetzen klicken",
    // 10, 11: game language
    "Game language", "Idioma del juego", "Langue du jeu", "Lingua del gioco", "Spielsprache",
    "No language files found", "No se encontraron archivos de idioma", "Aucun fichier de langue trouvé",
    "Nessun file di lingua trovato", "Keine Sprachdateien gefunden",
    // 12 to 15: data folder
    "Game data folder", "Carpeta de datos del juego", "Dossier des données du jeu", "Cartella dei dati del gioco",
    "Ordner der Spieldaten",
    "Browse...", "Examinar...", "Parcourir...", "Sfoglia...", "Durchsuchen...",
    "Choose the folder that contains the game data", "Elige la carpeta que contiene los datos del juego",
    "Choisissez le dossier qui contient les données du jeu", "Scegli la cartella che contiene i dati del gioco",
    "Wähle den Ordner, der die Spieldaten enthält",
    "Choose the GOG or Steam installation, or a copy of the data",
    "Elige la instalación de GOG o Steam, o una copia de los datos",
    "Choisissez l'installation GOG ou Steam, ou une copie des données",
    "Scegli l'installazione GOG o Steam, oppure una copia dei dati",
    "Wähle die GOG- oder Steam-Installation oder eine Kopie der Daten",
    // 16: not shown
    "EXIT", "SALIR", "QUITTER", "ESCI", "BEENDEN",
    // 17: interface language
    "Interface", "Interfaz", "Interface", "Interfaccia", "Oberfläche",
    // 18, 19: start failures
    "Zembra was not found next to the launcher", "No se encontró Zembra junto al lanzador",
    "Zembra est introuvable à côté du lanceur", "Zembra non è stato trovato accanto all'avvio",
    "Zembra wurde neben dem Starter nicht gefunden",
    "The game could not be started (see launcher.log)", "No se pudo iniciar el juego (ver launcher.log)",
    "Le jeu n'a pas pu être lancé (voir launcher.log)", "Impossibile avviare il gioco (vedi launcher.log)",
    "Das Spiel konnte nicht gestartet werden (siehe launcher.log)",
    // 20, 21: not shown
    "", "", "", "", "",
    "", "", "", "", "",
    // 22 to 24: status line
    "GOG/Steam installation", "Instalación de GOG/Steam", "Installation GOG/Steam", "Installazione GOG/Steam",
    "GOG/Steam-Installation",
    "Copy of the game data", "Copia de los datos del juego", "Copie des données du jeu", "Copia dei dati del gioco",
    "Kopie der Spieldaten",
    "Debug mode", "Modo de depuración", "Mode débogage", "Modalità debug", "Debug-Modus",
    // 25 to 37: updates
    "Update", "Actualizar", "Mettre à jour", "Aggiorna", "Aktualisieren",
    "Updates", "Actualizaciones", "Mises à jour", "Aggiornamenti", "Aktualisierungen",
    "Looking for a new version...", "Buscando una nueva versión...", "Recherche d'une nouvelle version...",
    "Ricerca di una nuova versione...", "Suche nach einer neuen Version...",
    "You have the latest version (%s).", "Tienes la última versión (%s).", "Vous avez la dernière version (%s).",
    "Hai l'ultima versione (%s).", "Du hast die neueste Version (%s).",
    "Could not look for updates (no connection?). See launcher.log.",
    "No se pudieron buscar actualizaciones (¿sin conexión?). Ver launcher.log.",
    "Impossible de chercher des mises à jour (pas de connexion ?). Voir launcher.log.",
    "Impossibile cercare aggiornamenti (nessuna connessione?). Vedi launcher.log.",
    "Suche nach Aktualisierungen nicht möglich (keine Verbindung?). Siehe launcher.log.",
    "A new version is available: %s (you have %s). Install it now? Your settings, saves and backgrounds are kept.",
    "Hay una nueva versión: %s (tienes la %s). ¿Instalarla ahora? Se conservan tus ajustes, partidas y fondos.",
    "Une nouvelle version est disponible : %s (vous avez la %s). L'installer maintenant ? Vos réglages, "
    "sauvegardes et fonds sont conservés.",
    "È disponibile una nuova versione: %s (hai la %s). Installarla ora? Impostazioni, salvataggi e sfondi "
    "vengono mantenuti.",
    "Eine neue Version ist verfügbar: %s (du hast %s). Jetzt installieren? Deine Einstellungen, Spielstände und "
    "Hintergründe bleiben erhalten.",
    "Install", "Instalar", "Installer", "Installa", "Installieren",
    "Not now", "Ahora no", "Pas maintenant", "Non ora", "Nicht jetzt",
    "Downloading and installing %s...", "Descargando e instalando %s...", "Téléchargement et installation de %s...",
    "Download e installazione di %s...", "%s wird heruntergeladen und installiert...",
    "Updated to %s. The launcher will close: open it again.",
    "Actualizado a %s. El lanzador se cerrará: vuelve a abrirlo.",
    "Mis à jour en %s. Le lanceur va se fermer : relancez-le.",
    "Aggiornato a %s. L'avvio si chiuderà: riaprilo.",
    "Auf %s aktualisiert. Der Starter wird geschlossen: öffne ihn erneut.",
    "The update could not be installed; nothing was changed. See launcher.log.",
    "No se pudo instalar la actualización; no se cambió nada. Ver launcher.log.",
    "La mise à jour n'a pas pu être installée ; rien n'a été modifié. Voir launcher.log.",
    "Impossibile installare l'aggiornamento; non è stato cambiato nulla. Vedi launcher.log.",
    "Die Aktualisierung konnte nicht installiert werden; nichts wurde geändert. Siehe launcher.log.",
    "Accept", "Aceptar", "Accepter", "Accetta", "Übernehmen",
    "Close", "Cerrar", "Fermer", "Chiudi", "Schließen",
    // 38 to 43: about
    "About", "Acerca de", "À propos", "Informazioni", "Über",
    "", "", "", "", "",
    // 40: the authors, a whole line in each language (the name takes the language's grammar)
    "Created by the Zembra developers", "Creado por los desarrolladores de Zembra",
    "Créé par les développeurs de Zembra", "Creato dagli sviluppatori di Zembra", "Erstellt von den Zembra-Entwicklern",
    "", "", "", "", "",
    "Thank you to everyone who tests it and reports problems: every version is better thanks to you.",
    "Gracias a todos los que lo prueban e informan de problemas: cada versión es mejor gracias a vosotros.",
    "Merci à toutes celles et ceux qui le testent et signalent des problèmes : chaque version est meilleure grâce "
    "à vous.",
    "Grazie a tutti quelli che lo provano e segnalano problemi: ogni versione è migliore grazie a voi.",
    "Danke an alle, die es testen und Probleme melden: Jede Version ist dank euch besser.",
    "Open GitHub", "Abrir GitHub", "Ouvrir GitHub", "Apri GitHub", "GitHub öffnen",
    // 44 to 52: not shown
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    "", "", "", "", "",
    // 53 to 65: data and files
    "Your CD (image)", "Tu CD (imagen)", "Votre CD (image)", "Il tuo CD (immagine)", "Deine CD (Abbild)",
    "Some game files are in no edition we know (see launcher.log)",
    "Algunos archivos del juego no están en ninguna edición conocida (ver launcher.log)",
    "Certains fichiers du jeu ne sont dans aucune édition connue (voir launcher.log)",
    "Alcuni file del gioco non sono in nessuna edizione conosciuta (vedi launcher.log)",
    "Einige Spieldateien gehören zu keiner bekannten Ausgabe (siehe launcher.log)",
    "Game files we do not know", "Archivos del juego que no conocemos", "Fichiers du jeu inconnus",
    "File del gioco che non conosciamo", "Unbekannte Spieldateien",
    "Some game files are different from the editions we know (GOG, Steam and the CDs we have checked): they may be "
    "from another edition, changed or damaged. The game may not work well, freeze or close. If it is your original "
    "edition and something goes wrong, please tell us on GitHub which one you have (language, year) and send "
    "launcher.log and zembra.log: they list the files that differ, so we can make it work.",
    "Algunos archivos del juego son distintos de las ediciones que conocemos (GOG, Steam y los CD que hemos "
    "comprobado): pueden ser de otra edición, estar modificados o dañados. Puede que el juego no funcione bien, se "
    "congele o se cierre. Si es tu edición original y algo falla, dinos en GitHub cuál tienes (idioma, año) y envía "
    "launcher.log y zembra.log: indican los archivos distintos, para que podamos hacerla funcionar.",
    "Certains fichiers du jeu diffèrent des éditions que nous connaissons (GOG, Steam et les CD que nous avons "
    "vérifiés) : ils viennent peut-être d'une autre édition, ou sont modifiés ou abîmés. Le jeu peut mal "
    "fonctionner, se figer ou se fermer. Si c'est votre édition d'origine et que quelque chose ne va pas, dites-nous "
    "sur GitHub laquelle vous avez (langue, année) et envoyez launcher.log et zembra.log : ils listent les fichiers "
    "différents, pour que nous puissions la faire fonctionner.",
    "Alcuni file del gioco sono diversi dalle edizioni che conosciamo (GOG, Steam e i CD che abbiamo controllato): "
    "potrebbero essere di un'altra edizione, modificati o danneggiati. Il gioco potrebbe non funzionare bene, "
    "bloccarsi o chiudersi. Se è la tua edizione originale e qualcosa non va, dicci su GitHub quale hai (lingua, "
    "anno) e invia launcher.log e zembra.log: elencano i file diversi, così potremo farla funzionare.",
    "Einige Spieldateien weichen von den uns bekannten Ausgaben ab (GOG, Steam und die geprüften CDs): Sie stammen "
    "vielleicht aus einer anderen Ausgabe, wurden verändert oder sind beschädigt. Das Spiel läuft dann vielleicht "
    "nicht richtig, friert ein oder schließt sich. Wenn es deine Originalausgabe ist und etwas schiefgeht, sag uns "
    "auf GitHub, welche du hast (Sprache, Jahr), und schick launcher.log und zembra.log: Sie nennen die "
    "abweichenden Dateien, damit wir sie zum Laufen bringen können.",
    "Play anyway", "Jugar de todos modos", "Jouer quand même", "Gioca comunque", "Trotzdem spielen",
    "Cancel", "Cancelar", "Annuler", "Annulla", "Abbrechen",
    "Checking the game files...", "Comprobando los archivos del juego...", "Vérification des fichiers du jeu...",
    "Controllo dei file del gioco...", "Spieldateien werden geprüft...",
    "%d game files are missing (see launcher.log)", "Faltan %d archivos del juego (ver launcher.log)",
    "%d fichiers du jeu manquent (voir launcher.log)", "Mancano %d file del gioco (vedi launcher.log)",
    "%d Spieldateien fehlen (siehe launcher.log)",
    "Game files are missing", "Faltan archivos del juego", "Des fichiers du jeu manquent", "Mancano file del gioco",
    "Spieldateien fehlen",
    "Files the game needs are not in this folder. When the game needs them it will close or freeze. Copy the game's "
    "folder again from your installation or your CD.",
    "En esta carpeta no están archivos que el juego necesita. Cuando los necesite, se cerrará o se congelará. "
    "Vuelve a copiar la carpeta del juego desde tu instalación o tu CD.",
    "Des fichiers dont le jeu a besoin ne sont pas dans ce dossier. Quand il en aura besoin, il se fermera ou se "
    "figera. Copiez de nouveau le dossier du jeu depuis votre installation ou votre CD.",
    "In questa cartella mancano file di cui il gioco ha bisogno. Quando gli serviranno si chiuderà o si bloccherà. "
    "Copia di nuovo la cartella del gioco dalla tua installazione o dal tuo CD.",
    "Dateien, die das Spiel braucht, fehlen in diesem Ordner. Wenn das Spiel sie braucht, schließt es sich oder "
    "friert ein. Kopiere den Ordner des Spiels erneut von deiner Installation oder deiner CD.",
    "Do not warn again for these files", "No avisar más por estos archivos", "Ne plus avertir pour ces fichiers",
    "Non avvisare più per questi file", "Für diese Dateien nicht mehr warnen",
    "Your options could not be saved", "No se pudieron guardar tus opciones", "Vos options n'ont pas pu être "
    "enregistrées", "Impossibile salvare le tue opzioni", "Deine Optionen konnten nicht gespeichert werden",
    "The launcher could not write the file below. Its folder may be read-only or belong to another user, or the "
    "disk may be full. The game will start with the options it had before, and your saves may not be kept either. "
    "To fix it, move the game's folder to another place (for example ~/Games) or give yourself write permission "
    "on it.",
    "El lanzador no pudo escribir el archivo de abajo. Puede que su carpeta sea de solo lectura o de otro usuario, "
    "o que el disco esté lleno. El juego se iniciará con las opciones que tenía, y puede que tampoco se guarden tus "
    "partidas. Para solucionarlo, mueve la carpeta del juego a otro sitio (por ejemplo ~/Juegos) o date permiso de "
    "escritura en ella.",
    "Le lanceur n'a pas pu écrire le fichier ci-dessous. Son dossier est peut-être en lecture seule ou appartient à "
    "un autre utilisateur, ou le disque est plein. Le jeu démarrera avec ses options précédentes, et vos sauvegardes "
    "risquent de ne pas être conservées non plus. Pour corriger cela, déplacez le dossier du jeu ailleurs (par "
    "exemple ~/Jeux) ou donnez-vous le droit d'y écrire.",
    "L'avvio non ha potuto scrivere il file qui sotto. La sua cartella potrebbe essere di sola lettura o di un altro "
    "utente, oppure il disco è pieno. Il gioco partirà con le opzioni di prima e anche i salvataggi potrebbero non "
    "essere conservati. Per risolvere, sposta la cartella del gioco altrove (per esempio ~/Giochi) o datti il "
    "permesso di scrittura.",
    "Der Starter konnte die Datei unten nicht schreiben. Ihr Ordner ist vielleicht schreibgeschützt oder gehört "
    "einem anderen Benutzer, oder die Festplatte ist voll. Das Spiel startet mit den bisherigen Optionen, und auch "
    "deine Spielstände werden vielleicht nicht gespeichert. Verschiebe den Ordner des Spiels an einen anderen Ort "
    "(zum Beispiel ~/Spiele) oder gib dir Schreibrechte darauf.",
    // 66 to 75: main screen
    "PLAY", "JUGAR", "JOUER", "GIOCA", "SPIELEN",
    "Options", "Opciones", "Options", "Opzioni", "Optionen",
    "Picture and effects", "Imagen y efectos", "Image et effets", "Immagine ed effetti", "Bild und Effekte",
    "Controls", "Controles", "Commandes", "Comandi", "Steuerung",
    "Keyboard and controller", "Teclado y mando", "Clavier et manette", "Tastiera e controller", "Tastatur und Controller",
    "Audio", "Audio", "Audio", "Audio", "Audio",
    "Music and voices", "Música y voces", "Musique et voix", "Musica e voci", "Musik und Stimmen",
    "Game data", "Datos del juego", "Données du jeu", "Dati del gioco", "Spieldaten",
    "Exit", "Salir", "Quitter", "Esci", "Beenden",
    "Default settings", "Ajustes predeterminados", "Réglages par défaut", "Impostazioni predefinite",
    "Standardeinstellungen",
    // 76, 77: about popup
    "A source port of Orvane: Morrowgild for modern PCs, with fixes and new options.",
    "Una adaptación de Orvane: Morrowgild para PC modernos, con correcciones y nuevas opciones.",
    "Un portage d'Orvane: Morrowgild pour les PC modernes, avec des corrections et de nouvelles options.",
    "Un port di Orvane: Morrowgild per i PC moderni, con correzioni e nuove opzioni.",
    "Eine Portierung von Orvane: Morrowgild für moderne PCs, mit Korrekturen und neuen Optionen.",
    "Built on the KORV engine project and free software under its licence. The game belongs to its owners: you "
    "need your own copy to play.",
    "Basado en el proyecto del motor KORV y software libre bajo su licencia. El juego pertenece a sus dueños: "
    "necesitas tu propia copia para jugar.",
    "Construit sur le projet de moteur KORV, logiciel libre sous sa licence. Le jeu appartient à ses "
    "propriétaires : il vous faut votre propre copie pour jouer.",
    "Basato sul progetto del motore KORV, software libero sotto la sua licenza. Il gioco appartiene ai suoi "
    "proprietari: serve una tua copia per giocare.",
    "Aufgebaut auf dem KORV-Engine-Projekt, freie Software unter dessen Lizenz. Das Spiel gehört seinen "
    "Eigentümern: Du brauchst deine eigene Kopie zum Spielen.",
    // 78: a chosen folder whose name cannot be stored
    "This folder's name holds a line break: rename it or choose another folder.",
    "El nombre de esta carpeta contiene un salto de línea: cámbialo o elige otra carpeta.",
    "Le nom de ce dossier contient un saut de ligne : renommez-le ou choisissez un autre dossier.",
    "Il nome di questa cartella contiene un a capo: rinominala o scegli un'altra cartella.",
    "Der Name dieses Ordners enthält einen Zeilenumbruch: benenne ihn um oder wähle einen anderen Ordner.",
    // 79: downloads of a build made without their addresses
    "This build has no download address.", "Esta versión no tiene dirección de descarga.",
    "Cette version n'a pas d'adresse de téléchargement.", "Questa versione non ha un indirizzo di download.",
    "Diese Version hat keine Download-Adresse.",
    // 80, 81: updates that another launcher holds, or that could not all be undone
    "Another launcher is installing an update or clearing up after one; nothing was changed here.",
    "Otro lanzador está instalando una actualización o limpiando lo que dejó una; aquí no se cambió nada.",
    "Un autre lanceur installe une mise à jour ou nettoie ce qu'une mise à jour a laissé ; rien n'a été modifié ici.",
    "Un altro avvio sta installando un aggiornamento o facendo pulizia dopo uno; qui non è stato cambiato nulla.",
    "Ein anderer Starter installiert gerade eine Aktualisierung oder räumt nach einer auf; hier wurde nichts geändert.",
    "The update could not be installed, and some program files could not be put back yet: open the launcher "
    "again to restore them. See launcher.log.",
    "No se pudo instalar la actualización y algunos archivos del programa aún no se pudieron restaurar: vuelve a "
    "abrir el lanzador para restaurarlos. Ver launcher.log.",
    "La mise à jour n'a pas pu être installée et certains fichiers du programme n'ont pas encore pu être rétablis : "
    "relancez le lanceur pour les rétablir. Voir launcher.log.",
    "Impossibile installare l'aggiornamento e alcuni file del programma non sono ancora stati ripristinati: riapri "
    "l'avvio per ripristinarli. Vedi launcher.log.",
    "Die Aktualisierung konnte nicht installiert werden, und einige Programmdateien konnten noch nicht "
    "zurückgesetzt werden: öffne den Starter erneut, um sie wiederherzustellen. Siehe launcher.log.",
};

// In the order of the table's columns: index 4 is German here, in languageNames and in each row of
// texts. A language added or moved has to change in all three places, and launcherLanguageCount
// with it; an entry too few would be null rather than an error.
const char* const languageCodes[launcherLanguageCount] = {"en", "es", "fr", "it", "de"};
// Each language is named in itself, not in the current interface language, so players can find
// their own whatever is set; that is why these names are not rows of the table. The index is the
// same as in languageCodes.
const char* const languageNames[launcherLanguageCount] = {"English", "Español", "Français", "Italiano", "Deutsch"};
