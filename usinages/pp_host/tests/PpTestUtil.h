// A fresh host object per test, a recorder for message boxes, and the word
// separator (one for the whole process) put back to its program-start state.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/msgbox.h"
#include "pp_host/PpInterface.h"

class PpHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSeparator();
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        ResetSeparator();
    }
    static void ResetSeparator()
    {
        CPp::Word_Spacing_On = 0;
        CPp::Word_Separator[0] = ' ';
        CPp::Word_Separator[1] = 0;
    }
    VARPP* Var(const char* name) { return pp.Get_Var_Top_Address(name); }
    CString Bloc(const CString& tmpl)
    {
        EXPECT_EQ(pp.Format_Bloc(tmpl), 0) << tmpl.GetString();
        return CString(pp.Bloc);
    }

    CPp pp;
    std::vector<MessageBoxRequest> boxes;
};
