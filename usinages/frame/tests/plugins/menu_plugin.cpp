// A profile plug-in of the tests: its menu text and status-bar prompt.
#include <cstring>

extern "C" __attribute__((visibility("default"))) void GetMenuName(char* menuText, char* prompt)
{
    std::strcpy(menuText, "Profil de test");
    std::strcpy(prompt, "Usinage d'un profil de test");
}
