#include "HelpStrings.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/strtable.h"

namespace {

bool g_french = true;

const StringTableRow kCommon[] = {
    {IDS_HELP_OPEN_ERROR, "Impossible de Modifier ou d'Ouvrir le Document:\n%s Erreur n°:%d"},
    {IDS_HELP_NO_FLASH, "Impossible de trouver l'executable d'installation."},
    {182, "%1 de %2"},
    {183, "Connecté à %1"},
    {184, "Resolving name: %1"},
    {185, "Resolved name to %1"},
    {186, "Connection à %1"},
    {187, "Redirection vers %1"},
    {188, "Recherche des informations sur le fichier"},
    {190, "Erreur %1 lors de la tentative de téléchargement du fichier."},
    {191, "Erreur :%1 lors de la tentaive de connection au serveur"},
    {192, "Impossible de recevoir une réponse valide du serveur"},
    {193, "Impossible de recevoir une réponse HTTP valide du serveur"},
    {194, "Erreur :%& Lors du téléchargement du fichier"},
    {195, "%1% de %2 Completé"},
    {196, "Recherche du fichier"},
    {197, "%1 de %2"},
    {198, "%1 sec"},
    {199, "%1 min"},
    {200, "%1 min %2 sec"},
    {201, "%1 Bytes"},
    {202, "%1 KB"},
    {204, "%1 MB"},
    {206, "%1 (%2 copié)"},
    {207, "%1 Bytes/Sec"},
    {208, "%1 KB/Sec"},
    {209, "Le fichier '%1' existe déjà.\nVoulez vous le remplacer ?"},
    {210, "Erreur :%1 Lors de la tentative d'ouverture du fichier à télécharger"},
    {211, "Annulation du transfert"},
    {ID_HELP_SEARCH, "Rechercher\nRechercher"},
    {ID_HELP_PREVIOUS, "Page précédente\nPrécédent"},
    {ID_HELP_NEXT, "Page Suivante\nSuivante"},
    {ID_HELP_PRINT, "Imprimer la page courante\nImprimer"},
    {ID_HELP_CONTACT, "Contactez nous\nContactez nous"},
    {ID_HELP_DOWNLOAD_VIDEOS, "Télécharger et installer les videos\nTélécharger et installer les videos."},
    {ID_HELP_ABOUT, "Affiche ls informations sur le logiciel helpnav\nA propos de ..."},
};

const StringTableRow kFrench[] = {
    {IDR_HELP_MAINFRAME, "helpnav\n\nhelpnav\n\n\nhelpnav.Document\nhelpnav Document"},
    {IDS_HELP_FOLDER, "/Help/FR"},
    {IDS_HELP_INSTALL_TITLE, "Installation de Tornvale"},
    {IDS_HELP_APP_TITLE, "helpnav"},
};

const StringTableRow kEnglish[] = {
    {IDR_HELP_MAINFRAME, "Tornvale Help\n\nMivo Help\n\n\nTornvale_Help.Document\nTornvale_Help Document"},
    {IDS_HELP_FOLDER, "/Help/EN"},
    {IDS_HELP_INSTALL_TITLE, "Tornvale Installation"},
    {IDS_HELP_APP_TITLE, "Tornvale Help"},
};

}  // namespace

void HelpSetLanguage(bool french)
{
    g_french = french;
    RegisterStringTableUtf8(nullptr, kCommon, std::size(kCommon));
    if (french) {
        RegisterStringTableUtf8(nullptr, kFrench, std::size(kFrench));
        for (UINT id = ID_HELP_LANGUAGE_FIRST - 1; id <= ID_HELP_LANGUAGE_LAST; ++id) {
            const StringTableRow row{id, "sel_lang"};
            RegisterStringTableUtf8(nullptr, &row, 1);
        }
    } else {
        RegisterStringTableUtf8(nullptr, kEnglish, std::size(kEnglish));
    }
}

bool HelpLanguageIsFrench() { return g_french; }

bool HelpUserLanguageIsFrench()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return std::strncmp(v, "en", 2) != 0;
    }
    return true;
}
