// Every text of the options window and its sub-windows, in the five interface languages (English,
// Spanish, French, Italian, German). The launcher shows the same rows, so their numbers never move.
#include "options/optionsWindowParts.h"

#include "data/data.h"

namespace {

// Row r, language l: element r * 5 + l. Rows 61 and 62 hold one "%s", 123 one "%d", 124 "%d%%";
// every translation keeps the same placeholders in the same order.
const char* const optionsTexts[optionsTextRows * optionsLanguageCount] = {
    // 0-5: title, frame limit, VSync
    "ADVANCED OPTIONS", "OPCIONES AVANZADAS", "OPTIONS AVANCÉES", "OPZIONI AVANZATE", "ERWEITERTE OPTIONEN",
    "FPS", "FPS", "IPS", "FPS", "FPS",
    "No limit", "Sin límite", "Sans limite", "Nessun limite", "Keine Grenze",
    "Frames per second. The game speed does not change.", "Imágenes por segundo. La velocidad del juego no cambia.",
    "Images par seconde. La vitesse du jeu ne change pas.", "Fotogrammi al secondo. La velocità del gioco non cambia.",
    "Bilder pro Sekunde. Die Spielgeschwindigkeit ändert sich nicht.",
    "VSync", "VSync", "VSync", "VSync", "VSync",
    "Avoids tearing.", "Evita el desgarro de la imagen.", "Évite le déchirement de l'image.",
    "Evita lo strappo dell'immagine.", "Verhindert Bildrisse.",
    // 6-12: aspect
    "Aspect ratio", "Relación de aspecto", "Format d'image", "Proporzioni", "Seitenverhältnis",
    "4:3 is the original shape. Stretched: fullscreen only. Zoomed: fills a wide screen, the view follows the "
    "character.",
    "4:3 es la forma original. Estirada: solo a pantalla completa. Ampliada: llena una pantalla ancha, la vista sigue "
    "al personaje.",
    "4:3 est la forme d'origine. Étirée : plein écran seulement. Agrandie : remplit un écran large, la vue suit le "
    "personnage.",
    "4:3 è la forma originale. Allungata: solo a schermo intero. Ingrandita: riempie uno schermo largo, la vista segue "
    "il personaggio.",
    "4:3 ist die ursprüngliche Form. Gestreckt: nur im Vollbild. Vergrößert: füllt einen breiten Bildschirm, die "
    "Ansicht folgt der Figur.",
    "4:3 (original)", "4:3 (original)", "4:3 (d'origine)", "4:3 (originale)", "4:3 (original)",
    "16:10", "16:10", "16:10", "16:10", "16:10",
    "Stretched", "Estirada", "Étirée", "Allungata", "Gestreckt",
    "16:9 (zoomed)", "16:9 (ampliada)", "16:9 (agrandie)", "16:9 (ingrandita)", "16:9 (vergrößert)",
    "16:10 (zoomed)", "16:10 (ampliada)", "16:10 (agrandie)", "16:10 (ingrandita)", "16:10 (vergrößert)",
    // 13-25: full screen, resolution, integer scaling, 3D resolution
    "Fullscreen", "Pantalla completa", "Plein écran", "Schermo intero", "Vollbild",
    "Also Alt+Enter or F11.", "También Alt+Intro o F11.", "Aussi Alt+Entrée ou F11.", "Anche Alt+Invio o F11.",
    "Auch Alt+Eingabe oder F11.",
    "Resolution", "Resolución", "Résolution", "Risoluzione", "Auflösung",
    "Sharpness of the 3D models. Automatic uses your screen.",
    "Nitidez de los modelos 3D. Automática usa tu pantalla.",
    "Netteté des modèles 3D. Automatique utilise votre écran.",
    "Nitidezza dei modelli 3D. Automatica usa il tuo schermo.",
    "Schärfe der 3D-Modelle. Automatisch nutzt deinen Bildschirm.",
    "Automatic", "Automática", "Automatique", "Automatica", "Automatisch",
    "original", "original", "d'origine", "originale", "original",
    "Integer scaling", "Escalado entero", "Mise à l'échelle entière", "Scala intera", "Ganzzahlige Skalierung",
    "Every pixel the same size, black borders around.", "Todos los píxeles del mismo tamaño, bordes negros alrededor.",
    "Tous les pixels de la même taille, bordures noires autour.",
    "Ogni pixel della stessa dimensione, bordi neri intorno.", "Jeder Pixel gleich groß, schwarze Ränder rundherum.",
    "Off", "Desactivado", "Désactivé", "Disattivato", "Aus",
    "Automatic", "Automático", "Automatique", "Automatico", "Automatisch",
    "Size", "Tamaño", "Taille", "Dimensione", "Größe",
    "3D resolution", "Resolución 3D", "Résolution 3D", "Risoluzione 3D", "3D-Auflösung",
    "Sharpness of the 3D models; only those that keep every pixel equal.",
    "Nitidez de los modelos 3D; solo las que mantienen iguales todos los píxeles.",
    "Netteté des modèles 3D ; seulement celles qui gardent tous les pixels égaux.",
    "Nitidezza dei modelli 3D; solo quelle che mantengono uguali tutti i pixel.",
    "Schärfe der 3D-Modelle; nur solche, die alle Pixel gleich lassen.",
    // 26-40: custom backgrounds, enhanced text, exports
    "Custom backgrounds", "Fondos personalizados", "Fonds personnalisés", "Sfondi personalizzati", "Eigene Hintergründe",
    "Uses your own backgrounds and masks.", "Usa tus propios fondos y máscaras.", "Utilise vos propres fonds et masques.",
    "Usa i tuoi sfondi e le tue maschere.", "Verwendet deine eigenen Hintergründe und Masken.",
    "Enhanced text", "Texto mejorado", "Texte amélioré", "Testo migliorato", "Verbesserter Text",
    "Smoother, more legible letters.", "Letras más suaves y legibles.", "Des lettres plus lisses et plus lisibles.",
    "Lettere più morbide e leggibili.", "Glattere, besser lesbare Buchstaben.",
    "Export backgrounds", "Exportar fondos", "Exporter les fonds", "Esporta sfondi", "Hintergründe exportieren",
    "Saves every background as a PNG, to edit or enlarge.", "Guarda cada fondo como PNG, para editarlo o ampliarlo.",
    "Enregistre chaque fond en PNG, pour le retoucher ou l'agrandir.",
    "Salva ogni sfondo come PNG, per modificarlo o ingrandirlo.",
    "Speichert jeden Hintergrund als PNG, zum Bearbeiten oder Vergrößern.",
    "Exporting...", "Exportando...", "Exportation...", "Esportazione...", "Exportiere...",
    "Backgrounds exported", "Fondos exportados", "Fonds exportés", "Sfondi esportati", "Hintergründe exportiert",
    "The backgrounds could not be exported (see zembra.log)", "No se pudieron exportar los fondos (ver zembra.log)",
    "Les fonds n'ont pas pu être exportés (voir zembra.log)", "Impossibile esportare gli sfondi (vedi zembra.log)",
    "Die Hintergründe konnten nicht exportiert werden (siehe zembra.log)",
    "Export masks", "Exportar máscaras", "Exporter les masques", "Esporta maschere", "Masken exportieren",
    "Saves every mask (the parts of the background that cover the characters) as a PNG.",
    "Guarda cada máscara (las partes del fondo que tapan a los personajes) como PNG.",
    "Enregistre chaque masque (les parties du fond qui cachent les personnages) en PNG.",
    "Salva ogni maschera (le parti dello sfondo che coprono i personaggi) come PNG.",
    "Speichert jede Maske (die Teile des Hintergrunds, die die Figuren verdecken) als PNG.",
    "masks exported", "máscaras exportadas", "masques exportés", "maschere esportate", "Masken exportiert",
    "Export sequences", "Exportar secuencias", "Exporter les séquences", "Esporta sequenze", "Sequenzen exportieren",
    "Saves every frame of the animated scenes as a PNG, to remake them.",
    "Guarda cada imagen de las escenas animadas como PNG, para rehacerlas.",
    "Enregistre chaque image des scènes animées en PNG, pour les refaire.",
    "Salva ogni fotogramma delle scene animate come PNG, per rifarle.",
    "Speichert jedes Bild der animierten Szenen als PNG, um sie neu zu gestalten.",
    "frames exported", "imágenes exportadas", "images exportées", "fotogrammi esportati", "Bilder exportiert",
    // 41-54: effects
    "Effects", "Efectos", "Effets", "Effetti", "Effekte",
    "Film Grain", "Grano de película", "Grain de film", "Grana della pellicola", "Filmkorn",
    "Fine moving noise over the image, like an old film.", "Un fino ruido en movimiento sobre la imagen, como una película antigua.",
    "Un fin bruit mouvant sur l'image, comme un vieux film.", "Un fine rumore in movimento sull'immagine, come una vecchia pellicola.",
    "Feines bewegtes Rauschen über dem Bild, wie ein alter Film.",
    "Scanlines", "Líneas de barrido", "Lignes de balayage", "Linee di scansione", "Scanlines",
    "Thin dark lines over the image, like an old CRT screen.",
    "Finas líneas oscuras sobre la imagen, como una pantalla CRT antigua.",
    "De fines lignes sombres sur l'image, comme un vieil écran cathodique.",
    "Sottili linee scure sull'immagine, come un vecchio schermo CRT.",
    "Dünne dunkle Linien über dem Bild, wie ein alter Röhrenbildschirm.",
    "Intensity", "Intensidad", "Intensité", "Intensità", "Stärke",
    "How dark the scanlines are, from 1 (soft) to 4 (strong).",
    "Lo oscuras que son las líneas, de 1 (suave) a 4 (fuerte).",
    "L'obscurité des lignes, de 1 (douce) à 4 (forte).",
    "Quanto sono scure le linee, da 1 (leggera) a 4 (forte).",
    "Wie dunkel die Linien sind, von 1 (sanft) bis 4 (stark).",
    "Bloom", "Resplandor", "Halo lumineux", "Bagliore", "Bloom",
    "Bright areas glow with a soft halo.", "Las zonas claras brillan con un halo suave.",
    "Les zones claires brillent d'un halo doux.", "Le zone luminose brillano con un alone morbido.",
    "Helle Bereiche leuchten mit einem weichen Schein.",
    "Ambient Occlusion (SSAO)", "Oclusión ambiental (SSAO)", "Occlusion ambiante (SSAO)", "Occlusione ambientale (SSAO)",
    "Umgebungsverdeckung (SSAO)",
    "Shades the folds and corners of the 3D characters and objects.",
    "Sombrea los pliegues y rincones de los personajes y objetos 3D.",
    "Ombre les plis et les recoins des personnages et objets 3D.",
    "Ombreggia le pieghe e gli angoli dei personaggi e degli oggetti 3D.",
    "Schattiert die Falten und Ecken der 3D-Figuren und -Gegenstände.",
    "Antialiasing", "Antialiasing", "Anticrénelage", "Antialiasing", "Kantenglättung",
    "Smooths the edges of the 3D models.", "Suaviza los bordes de los modelos 3D.", "Adoucit les bords des modèles 3D.",
    "Ammorbidisce i bordi dei modelli 3D.", "Glättet die Kanten der 3D-Modelle.",
    "Off", "Desactivado", "Désactivé", "Disattivato", "Aus",
    // 55-58: graphics engine, close
    "Graphics engine", "Motor gráfico", "Moteur graphique", "Motore grafico", "Grafik-Engine",
    "How the game draws: change it if the picture looks wrong.",
    "Cómo dibuja el juego: cámbialo si la imagen se ve mal.",
    "Comment le jeu dessine : changez-le si l'image semble fausse.",
    "Come disegna il gioco: cambialo se l'immagine sembra sbagliata.",
    "Wie das Spiel zeichnet: ändere es, wenn das Bild falsch aussieht.",
    "Applied when the game starts again.", "Se aplica cuando el juego vuelva a empezar.",
    "Appliqué au prochain démarrage du jeu.", "Applicato al prossimo avvio del gioco.",
    "Wird beim nächsten Spielstart übernommen.",
    "CLOSE", "CERRAR", "FERMER", "CHIUDI", "SCHLIESSEN",
    // 59-83: controls window
    "CONTROLS", "CONTROLES", "COMMANDES", "COMANDI", "STEUERUNG",
    "Click an entry to remove it.", "Haz clic en una entrada para quitarla.", "Cliquez sur une entrée pour la retirer.",
    "Fai clic su una voce per rimuoverla.", "Klicke auf einen Eintrag, um ihn zu entfernen.",
    "Press a key for: %s  (Esc: cancel)", "Pulsa una tecla para: %s  (Esc: cancelar)",
    "Appuyez sur une touche pour : %s  (Échap : annuler)", "Premi un tasto per: %s  (Esc: annulla)",
    "Drücke eine Taste für: %s  (Esc: abbrechen)",
    "Press a button, trigger or stick of the controller for: %s  (Esc: cancel)",
    "Pulsa un botón, gatillo o stick del mando para: %s  (Esc: cancelar)",
    "Appuyez sur un bouton, une gâchette ou un stick de la manette pour : %s  (Échap : annuler)",
    "Premi un pulsante, un grilletto o una levetta del controller per: %s  (Esc: annulla)",
    "Drücke eine Taste, einen Trigger oder einen Stick des Controllers für: %s  (Esc: abbrechen)",
    "KEYBOARD", "TECLADO", "CLAVIER", "TASTIERA", "TASTATUR",
    "CONTROLLER", "MANDO", "MANETTE", "CONTROLLER", "CONTROLLER",
    "+ Add", "+ Añadir", "+ Ajouter", "+ Aggiungi", "+ Hinzufügen",
    "Remove", "Quitar", "Retirer", "Rimuovi", "Entfernen",
    "RESTORE DEFAULT CONTROLS", "RESTABLECER CONTROLES", "RÉTABLIR LES COMMANDES", "RIPRISTINA I COMANDI",
    "STANDARDSTEUERUNG WIEDERHERSTELLEN",
    "Modern left stick", "Stick izquierdo moderno", "Stick gauche moderne", "Levetta sinistra moderna",
    "Moderner linker Stick",
    "The character walks where you push the stick, seen from the camera. The d-pad and the keys stay tank controls.",
    "El personaje camina hacia donde empujas el stick, visto desde la cámara. La cruceta y las teclas siguen con "
    "control de tanque.",
    "Le personnage marche là où vous poussez le stick, vu de la caméra. La croix et les touches restent en commandes "
    "tank.",
    "Il personaggio cammina dove spingi la levetta, vista dalla telecamera. La croce e i tasti restano controlli a "
    "carro armato.",
    "Die Figur läuft dorthin, wohin du den Stick drückst, von der Kamera aus gesehen. Steuerkreuz und Tasten bleiben "
    "Panzersteuerung.",
    "Controller vibration", "Vibración del mando", "Vibration de la manette", "Vibrazione del controller",
    "Controller-Vibration",
    "The controller vibrates a little when you are hit or shoot, and more when you die.",
    "El mando vibra un poco cuando te golpean o disparas, y más cuando mueres.",
    "La manette vibre un peu quand vous êtes touché ou tirez, et plus quand vous mourez.",
    "Il controller vibra un po' quando vieni colpito o spari, e di più quando muori.",
    "Der Controller vibriert ein wenig, wenn du getroffen wirst oder schießt, und stärker, wenn du stirbst.",
    "Forward", "Adelante", "Avancer", "Avanti", "Vorwärts",
    "Back", "Atrás", "Reculer", "Indietro", "Rückwärts",
    "Turn left", "Girar a la izquierda", "Tourner à gauche", "Gira a sinistra", "Links drehen",
    "Turn right", "Girar a la derecha", "Tourner à droite", "Gira a destra", "Rechts drehen",
    "Action", "Acción", "Action", "Azione", "Aktion",
    "Confirm / inventory", "Confirmar / inventario", "Valider / inventaire", "Conferma / inventario",
    "Bestätigen / Inventar",
    "Cancel / pause", "Cancelar / pausa", "Annuler / pause", "Annulla / pausa", "Abbrechen / Pause",
    "Run", "Correr", "Courir", "Correre", "Rennen",
    "Map (Veldrake 3)", "Mapa (Veldrake 3)", "Carte (Veldrake 3)", "Mappa (Veldrake 3)", "Karte (Veldrake 3)",
    "Look up (zoomed)", "Mirar arriba (ampliada)", "Regarder en haut (agrandie)", "Guarda in alto (ingrandita)",
    "Nach oben sehen (vergrößert)",
    "Look down (zoomed)", "Mirar abajo (ampliada)", "Regarder en bas (agrandie)", "Guarda in basso (ingrandita)",
    "Nach unten sehen (vergrößert)",
    "Options window", "Ventana de opciones", "Fenêtre des options", "Finestra delle opzioni", "Optionsfenster",
    // 84-95: audio window
    "AUDIO", "AUDIO", "AUDIO", "AUDIO", "AUDIO",
    "Music", "Música", "Musique", "Musica", "Musik",
    "CD or AdLib music.", "Música de CD o AdLib.", "Musique CD ou AdLib.", "Musica CD o AdLib.", "CD- oder AdLib-Musik.",
    "Voices and effects", "Voces y efectos", "Voix et effets", "Voci ed effetti", "Stimmen und Effekte",
    "Narrator and sound effects.", "Narrador y efectos de sonido.", "Narrateur et effets sonores.",
    "Narratore ed effetti sonori.", "Erzähler und Soundeffekte.",
    "Narrator", "Narrador", "Narrateur", "Narratore", "Erzähler",
    "Voice that reads the books. Others: one folder each in Voices/ of the game's data folder; for Orvane in "
    "UserData/Orvane/Voices/ (see the README).",
    "Voz que lee los libros. Otras: una carpeta cada una en Voices/ de la carpeta de datos del juego; para Orvane "
    "en UserData/Orvane/Voices/ (ver el README).",
    "Voix qui lit les livres. Autres : un dossier chacune dans Voices/ du dossier de données du jeu ; pour Orvane "
    "dans UserData/Orvane/Voices/ (voir le README).",
    "Voce che legge i libri. Altre: una cartella ciascuna in Voices/ della cartella dei dati del gioco; per Orvane "
    "in UserData/Orvane/Voices/ (vedi il README).",
    "Stimme, die die Bücher vorliest. Weitere: je ein Ordner in Voices/ des Datenordners des Spiels; bei Orvane "
    "in UserData/Orvane/Voices/ (siehe README).",
    "English", "Inglés", "Anglais", "Inglese", "Englisch",
    "French", "Francés", "Français", "Francese", "Französisch",
    "Spanish", "Español", "Espagnol", "Spagnolo", "Spanisch",
    "Italian", "Italiano", "Italien", "Italiano", "Italienisch",
    "German", "Alemán", "Allemand", "Tedesco", "Deutsch",
    // 96-100: cheats window
    "CHEATS", "TRUCOS", "TRICHES", "TRUCCHI", "CHEATS",
    "Enable cheats", "Activar trucos", "Activer les triches", "Attiva i trucchi", "Cheats aktivieren",
    "Turns every cheat on or off.", "Activa o desactiva todos los trucos.", "Active ou désactive toutes les triches.",
    "Attiva o disattiva tutti i trucchi.", "Schaltet alle Cheats ein oder aus.",
    "Infinite life", "Vida infinita", "Vie infinie", "Vita infinita", "Unendliches Leben",
    "Damage never kills you; the game's traps still do.", "El daño nunca te mata; las trampas del juego sí.",
    "Les dégâts ne vous tuent jamais ; les pièges du jeu, si.", "I danni non ti uccidono mai; le trappole del gioco sì.",
    "Schaden tötet dich nie; die Fallen des Spiels schon.",
    // 101-120: controller page of the controls window
    "Keyboard", "Teclado", "Clavier", "Tastiera", "Tastatur",
    "Controller", "Mando", "Manette", "Controller", "Controller",
    "Click a button (or its text) to change what it does.", "Haz clic en un botón (o su texto) para cambiar lo que hace.",
    "Cliquez sur un bouton (ou son texte) pour changer son rôle.",
    "Fai clic su un pulsante (o sul suo testo) per cambiarne la funzione.",
    "Klicke auf eine Taste (oder ihren Text), um ihre Funktion zu ändern.",
    "Not used", "Sin uso", "Non utilisé", "Non usato", "Nicht belegt",
    "Move", "Moverse", "Se déplacer", "Muoversi", "Bewegen",
    "Action: use, fight, take", "Acción: usar, luchar, coger", "Action : utiliser, combattre, prendre",
    "Azione: usa, combatti, prendi", "Aktion: benutzen, kämpfen, nehmen",
    "Inventory · accept", "Inventario · aceptar", "Inventaire · valider", "Inventario · accetta",
    "Inventar · bestätigen",
    "Back · pause menu", "Atrás · menú de pausa", "Retour · menu pause", "Indietro · menu di pausa",
    "Zurück · Pausenmenü",
    "Options (F1)", "Opciones (F1)", "Options (F1)", "Opzioni (F1)", "Optionen (F1)",
    "Left stick", "Stick izquierdo", "Stick gauche", "Levetta sinistra", "Linker Stick",
    "Left stick (press)", "Stick izquierdo (pulsar)", "Stick gauche (appui)", "Levetta sinistra (pressione)",
    "Linker Stick (drücken)",
    "Right stick", "Stick derecho", "Stick droit", "Levetta destra", "Rechter Stick",
    "Right stick (press)", "Stick derecho (pulsar)", "Stick droit (appui)", "Levetta destra (pressione)",
    "Rechter Stick (drücken)",
    "D-pad", "Cruceta", "Croix directionnelle", "Croce direzionale", "Steuerkreuz",
    "View", "Vista", "Affichage", "Visualizza", "Ansicht",
    "Menu", "Menú", "Menu", "Menu", "Menü",
    "Cross", "Equis", "Croix", "Croce", "Kreuz",
    "Circle", "Círculo", "Rond", "Cerchio", "Kreis",
    "Square", "Cuadrado", "Carré", "Quadrato", "Quadrat",
    "Triangle", "Triángulo", "Triangle", "Triangolo", "Dreieck",
    // 121-126: texture-pack download (the launcher's)
    "Improved backgrounds", "Fondos mejorados", "Fonds améliorés", "Sfondi migliorati", "Verbesserte Hintergründe",
    "Redrawn backgrounds and masks in high resolution, in one file.",
    "Fondos y máscaras redibujados en alta resolución, en un solo archivo.",
    "Fonds et masques redessinés en haute résolution, en un seul fichier.",
    "Sfondi e maschere ridisegnati in alta risoluzione, in un solo file.",
    "Neu gezeichnete Hintergründe und Masken in hoher Auflösung, in einer Datei.",
    "Download (%d MB)", "Descargar (%d MB)", "Télécharger (%d Mo)", "Scarica (%d MB)", "Herunterladen (%d MB)",
    "Downloading... %d%%", "Descargando... %d%%", "Téléchargement... %d%%", "Download in corso... %d%%",
    "Wird heruntergeladen... %d%%",
    "Remove", "Quitar", "Supprimer", "Rimuovi", "Entfernen",
    "Could not download. Try again later.", "No se pudo descargar. Inténtalo más tarde.",
    "Téléchargement impossible. Réessayez plus tard.", "Impossibile scaricare. Riprova più tardi.",
    "Download fehlgeschlagen. Versuche es später erneut.",
    // 127-133: touch layout editor
    "Edit on-screen controls", "Editar controles en pantalla", "Modifier les commandes à l'écran",
    "Modifica i comandi a schermo", "Bildschirmsteuerung bearbeiten",
    "Drag each control with your finger. Touch one to change its size.",
    "Arrastra cada control con el dedo. Toca uno para cambiar su tamaño.",
    "Faites glisser chaque commande avec le doigt. Touchez-en une pour changer sa taille.",
    "Trascina ogni comando con il dito. Toccane uno per cambiarne la dimensione.",
    "Ziehe jedes Steuerelement mit dem Finger. Tippe eines an, um seine Größe zu ändern.",
    "Size", "Tamaño", "Taille", "Dimensione", "Größe",
    "Touch a control to change its size", "Toca un control para cambiar su tamaño",
    "Touchez une commande pour changer sa taille", "Tocca un comando per cambiarne la dimensione",
    "Tippe ein Steuerelement an, um seine Größe zu ändern",
    "Opacity", "Opacidad", "Opacité", "Opacità", "Deckkraft",
    "Restore original layout", "Restaurar la disposición original", "Rétablir la disposition d'origine",
    "Ripristina la disposizione originale", "Ursprüngliche Anordnung wiederherstellen",
    "Done", "Hecho", "Terminé", "Fatto", "Fertig",
};

// The order must match the columns of optionsTexts, because the index of a code here is used
// directly as the column: "fr" is at 2, and column 2 of each row is the French text. A new
// language needs a code here, a text in the same place of every row and a larger
// optionsLanguageCount.
const char* const languageCodes[optionsLanguageCount] = {"en", "es", "fr", "it", "de"};

} // namespace

// Looks a text up by position alone, so the table's order is part of its contract. One text left
// out moves every later text by a column and still compiles, with a null pointer at the table's
// end. A missing comma does the same, because C++ joins neighbouring string literals; the long
// texts split over two lines rely on that joining. The pointer returned is to a constant of the
// program: it stays valid for the whole run and must not be freed.
const char* optionsText(int row, int language) {
    // An unknown row gives an empty text and not null, so the result can go straight to code that
    // draws or measures a string.
    if (row < 0 || row >= optionsTextRows)
        return "";
    // This also takes in optionsLanguageCount itself, the value that uiLanguageFromCode gives for
    // an unknown code. A code such as "pt" becomes 5 there and 0 here, so the window appears in
    // English and no caller has to correct the number first.
    if (language < 0 || language >= optionsLanguageCount)
        language = 0;
    // After the two checks the index lies between 0 and optionsTextRows * optionsLanguageCount -
    // 1. Row 1 in language 2 is element 1 * 5 + 2 = 7, the French "IPS"; row 2 in language 3 is
    // element 13, "Nessun limite". Rows with placeholders come back as raw format strings and must
    // go through a printf-style call with the matching argument: row 124 with 40 reads
    // "Downloading... 40%", but drawn as it is it would show "%d%%".
    return optionsTexts[row * optionsLanguageCount + language];
}

// Compares the whole string with each code in turn and returns the position of the match, so "it"
// gives 3. Nothing is trimmed or shortened: "EN", "en-US" and an empty string match no code.
int uiLanguageFromCode(const std::string& code) {
    for (int language = 0; language < optionsLanguageCount; ++language)
        if (code == languageCodes[language])
            return language;
    // One past the last language and not 0, so that a caller can tell an unknown code from a real
    // choice of English. It is no valid column: optionsText accepts it, but code that indexes a
    // table of its own by language has to check the range first.
    return optionsLanguageCount;
}

// The interface language for the whole run, from 0 to 5, where 5 means that the setting holds none
// of the known codes. The number is passed on as it is; the fall back to English happens in
// optionsText.
int getUiLanguage() {
    // The static local is filled on the first call only, and C++ makes that safe when several
    // threads arrive at once. Later calls cost no reading of the setting, but a change of it
    // during the run is not seen before the program starts again. For the same reason the first
    // call must not come before the launcher's settings can be read, or the language found then
    // would stay.
    static const int language = uiLanguageFromCode(readLauncherSetting("ui.language"));
    return language;
}
