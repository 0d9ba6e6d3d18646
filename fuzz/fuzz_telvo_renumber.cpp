// Telvo's renumbering settings (.ren): read, written with Telvo's writer and read again; the
// settings read then renumber a small program.
#include <string>

#include "FuzzTarget.h"
#include "Telvo/Renumber.h"

MIVO_FUZZ_TARGET(telvo_renumber)
{
    const std::string path = mivofuzz::WriteScratchFile("fuzz.ren", data, size);
    RenumberSettings s;
    if (!Renumber_ReadSettings(path.c_str(), s))
        return 0;
    const std::string again = mivofuzz::ScratchDir() + "/again.ren";
    if (Renumber_WriteSettings(again.c_str(), s)) {
        RenumberSettings back;
        Renumber_ReadSettings(again.c_str(), back);
    }
    Renumber_Text("%\r\nN10 G0 X0 Y0\r\n\r\n(comment)\r\nG1 X10 F100\r\nGOTO 10\r\nM30\r\n%\r\n", s, 3, 20);
    return 0;
}
