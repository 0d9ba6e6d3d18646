#include "Telvo/TelvoStrings.h"

#include <iterator>

#include "base/strtable.h"

namespace {

struct Row {
    UINT id;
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
    {IDS_TELVO_NOT_FOUND, "Elément non trouvé", "Item Not Found"},
};

int g_language = TELVO_LANGUAGE_FRENCH;

} // namespace

void TelvoSetLanguage(int language)
{
    g_language = language == TELVO_LANGUAGE_FRENCH ? TELVO_LANGUAGE_FRENCH : TELVO_LANGUAGE_ENGLISH;
    StringTableRow rows[std::size(kRows)];
    for (size_t i = 0; i < std::size(kRows); ++i)
        rows[i] = {kRows[i].id, g_language == TELVO_LANGUAGE_FRENCH ? kRows[i].french : kRows[i].english};
    RegisterStringTableUtf8(nullptr, rows, std::size(rows));
}

int TelvoLanguage()
{
    return g_language;
}
