// A profile plug-in's use of the program's origin list: the library links nothing of Mivo
// and its reference to FillNamesList resolves against the executable that loads it.
class CComboBox;
class CString;
class CVector;

void FillNamesList(CComboBox& combo, CString* name, CVector* axis);

extern "C" __attribute__((visibility("default"))) void Plugin_FillOrigins(CComboBox* combo, CString* name)
{
    FillNamesList(*combo, name, nullptr);
}
