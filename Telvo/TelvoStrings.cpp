/*
 * Keeps each interface text in French and English side by side and hands the column of the chosen
 * language to the string table. TelvoSetLanguage remembers the language, builds one row per text
 * and registers them together, and LoadString then serves that language. It has to run before
 * these texts are loaded, since the starting language alone registers nothing. The settings code
 * also compares some of these texts with values from the configuration file, so their spelling
 * matters beyond display.
 */
#include "Telvo/TelvoStrings.h"

#include <iterator>

#include "base/strtable.h"

namespace {

// One text in both languages. Placeholders must be the same and in the same order in both, because
// one set of arguments has to fit whichever is loaded: IDS_TELVO_QUEUE_NOT_EMPTIED takes %s, then
// %d.
struct Row {
    UINT id;
    // CTelvoConfig tests the start of some texts, so a rewording must keep it: No begins with N in
    // both languages, the name of French with F, and the two words for automatic share their first
    // four letters. ApplyRows compares the whole of IDS_TELVO_AUTOMATIC, so the choice list must
    // spell that entry the same way.
    const char* french;
    const char* english;
};

// UTF-8 here; the table holds them in Windows-1252.
const Row kRows[] = {
    {IDS_TELVO_RESTART, "Vous devez redemarrer l'application pour que ce changement soit pris en compte.",
     "You must restart the application for this change is taken into account."},
    {IDS_TELVO_YESNO_CHOICES, "Oui|Non|", "Yes|No|"},
    {IDS_TELVO_ROW_DELETE_BEFORE_RECEIVE, "Effacer avant de Recevoir", "Clear before receiving"},
    {IDS_TELVO_ROW_MACH_SETUP_ACCESS, "Accès aux reglages machine", "Access to machine settings"},
    {IDS_TELVO_ROW_MACH_DB_NAME, "Nom de la base de données machines", "Name of the database machines"},
    {IDS_TELVO_ROW_ACTIVE_MACHINE, "Numero de machine active au démarrage", "Number of active machine startup"},
    {IDS_TELVO_ROW_ASK_FOR_SAVE, "Force sauvegarde après reception", "Force Protection after reception"},
    {IDS_TELVO_ROW_SAVE_OVER, "Sauve sous: Force ecrasement fichier existant", "Save as: Force CRUSH existing file"},
    {IDS_TELVO_ROW_LANGUAGE, "Langue interface", "Language Interface"},
    {IDS_TELVO_LANGUAGE_CHOICES, "Automatique|Francais|Anglais|", "Automatic|French|English|"},
    {IDS_TELVO_YES, "Oui", "YES"},
    {IDS_TELVO_NO, "Non", "NO"},
    {IDS_TELVO_ENGLISH, "Anglais", "English"},
    {IDS_TELVO_FRENCH, "Français", "French"},
    {IDS_TELVO_AUTOMATIC, "Automatique", "Automatic"},
    {IDS_TELVO_SYSTEM_FOLDER, "Mivo", "Tornvale"},
    {IDS_TELVO_CONFIG_NOT_WRITTEN, "Impossible d'enregistrer le fichier de configuration %s\nLes réglages n'ont pas été enregistrés.",
     "Unable to save the configuration file %s\nThe settings were not saved."},
    {IDS_TELVO_WEB_ADDRESS, "https://www.tornvale.example/fr/telvo", "https://www.tornvale.example/en/telvo"},
    {IDS_TELVO_CALCULATOR_NONE,
     "Aucune calculatrice n'est réglée.\nIndiquez son programme dans la valeur \"Calculator\" de la section \"Settings\".",
     "No calculator is set.\nName its program in the value \"Calculator\" of the section \"Settings\"."},
    {IDS_TELVO_CALCULATOR_FAILED, "Impossible de lancer la calculatrice %s", "Unable to start the calculator %s"},
    {IDS_TELVO_OPTIONS_CAPTION, "Reglages des paramêtres de configuration par defaut",
     "Parameter settings to default configuration"},
    {IDS_TELVO_ABOUT_CAPTION, "A propos de Telvo", "About Telvo"},
    {IDS_TELVO_LINE_ENDS_CAPTION, "Edition des fins de lignes", "Editing line endings"},
    {IDS_TELVO_SPLASH_NOTICE, "Telvo — transferts DNC des programmes CN. © KALDO. Tous droits réservés.",
     "Telvo — DNC transfers of NC programs. © KALDO. All rights reserved."},
    {IDS_TELVO_OLE_FAILED,
     "Impossible d'initialiser OLE 2.0. Assurez vous que la version des librairies OLE est correcte.",
     "Unable to initialize OLE 2.0. Make sure that the version of OLE libraries is correct."},
    {IDS_TELVO_DISK_UNAVAILABLE, "Indisponible", "unavailable"},
    {IDS_TELVO_DISK_FREE, "%lu KB Disponible", "%lu KB Available"},
    {IDS_TELVO_MEMORY, "%lu KB", "%lu KB"},
    {IDS_TELVO_NO_PRINTER_INFO, "Impossible d'obtenir les informations de l'imprimante",
     "Unable to get the printer's information"},
    {IDS_TELVO_NO_PRINTER_DEFAULTS, "Impossible d'obtenir les paramêtres par défaut de l'imprimante",
     "Unable to get the printer's default settings"},
    {IDS_TELVO_NOT_FOUND, "Elément non trouvé", "Item Not Found"},
    {IDS_TELVO_PORT_NOT_OPENED, "Impossible d'ouvrir le port de communication", "Unable to open the communication port"},
    {IDS_TELVO_LINE_LOST_SEND,
     "La liaison du port %s est perdue: le programme n'a pas été envoyé en entier.",
     "The line of port %s was lost: the program was not sent whole."},
    {IDS_TELVO_LINE_LOST_RECEIVE,
     "La liaison du port %s est perdue avant la fin de la réception.\nLes lignes reçues sont dans un nouveau document, non enregistré.",
     "The line of port %s was lost before the end of the reception.\nThe lines received are in a new document, not saved."},
    {IDS_TELVO_END_NOT_RECEIVED,
     "La fin de réception \"%s\" n'a pas été reçue: le programme est peut-être incomplet.\nLes lignes reçues sont dans un nouveau document, non enregistré.",
     "The end of reception \"%s\" was not received: the program may be incomplete.\nThe lines received are in a new document, not saved."},
    {IDS_TELVO_WRITE_FAILED, "L'écriture sur le port %s a échoué: %s\nLe programme n'a pas été envoyé en entier.",
     "Writing to port %s failed: %s\nThe program was not sent whole."},
    {IDS_TELVO_QUEUE_NOT_EMPTIED,
     "Le port %s n'a pas vidé sa file d'émission en %d s: le programme n'a peut-être pas été reçu en entier.",
     "Port %s did not empty its output queue in %d s: the program may not have been received whole."},
    {IDS_TELVO_REN_NOT_WRITTEN, "Impossible d'enregistrer le fichier de renumérotation %s: %s",
     "Unable to save the renumbering file %s: %s"},
    {IDS_TELVO_APP_TITLE, "Telvo", "Telvo"},
};

// Holds one of the two table languages, never automatic. The starting value only answers
// TelvoLanguage; it puts no table in place.
int g_language = TELVO_LANGUAGE_FRENCH;

} // namespace

void TelvoSetLanguage(int language)
{
    // Automatic is not resolved here: 0 becomes 2057 like any other value but 12, so a caller that
    // wants another outcome must choose the language before the call.
    g_language = language == TELVO_LANGUAGE_FRENCH ? TELVO_LANGUAGE_FRENCH : TELVO_LANGUAGE_ENGLISH;
    // Sized from kRows at compile time, so a new text needs no count changed. The array lasts for
    // this call, while its pointers lead to literals that last as long as the program.
    StringTableRow rows[std::size(kRows)];
    // Tests g_language, not the argument, so the texts and TelvoLanguage agree.
    for (size_t i = 0; i < std::size(kRows); ++i)
        rows[i] = {kRows[i].id, g_language == TELVO_LANGUAGE_FRENCH ? kRows[i].french : kRows[i].english};
    RegisterStringTableUtf8(nullptr, rows, std::size(rows));
}

// Gives the effective language, which can differ from the configured one: after a call with 0 it
// is 2057.
int TelvoLanguage()
{
    return g_language;
}
