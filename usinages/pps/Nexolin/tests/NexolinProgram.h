// The end-to-end program of the plug-in: the shared document builder's program of the
// post-processors' end-to-end runs (BuildEndToEndProgram), with the configuration fixture that
// changes every cycle code.
#pragma once

#include "NexolinRunTest.h"

class NexolinProgramTest : public PpsProgram<NexolinRunTest> {
protected:
    void SetUp() override
    {
        PpsProgram<NexolinRunTest>::SetUp();
        linkKind = 3;
        pocketEntries = true;
    }

    // The configuration fixture: every cycle code changed from its default, numbering by 10,
    // comments and the origin output on, the part name, a start text of a literal line and a
    // "#" line.
    void UseFixture()
    {
        std::filesystem::copy_file(MIVO_NEXOLIN_FIXTURES "/nexolin.dpp", dpp,
                                   std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }

};
