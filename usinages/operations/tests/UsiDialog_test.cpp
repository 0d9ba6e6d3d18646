/*
 * The setters of CUsiDialog are called once each and the stored name, references and owner are
 * read back.
 */
#include "operations/UsiDialog.h"

#include <gtest/gtest.h>

TEST(UsiDialog, SettersStoreNameReferencesAndOwner)
{
    CUsiDialog d(0);
    EXPECT_EQ(d.m_RefA.GetText(), "0");
    d.SetOriginName("Face2");
    // The angle comes first, then X, Y, Z and D, so 90 lands in m_RefA and 12 in m_RefD.
    d.SetReferences(90, 1.5, -2, 0.1234567, 12);
    EXPECT_EQ(d.m_OriginName, "Face2");
    // Each reference is a number: text rounded to six decimals, value exact.
    EXPECT_EQ(d.m_RefA.GetText(), "90");
    EXPECT_EQ(d.m_RefX.GetText(), "1.5");
    EXPECT_EQ(d.m_RefY.GetValue(), -2);
    EXPECT_EQ(d.m_RefZ.GetText(), "0.123457");
    EXPECT_EQ(d.m_RefZ.GetValue(), 0.1234567);
    EXPECT_EQ(d.m_RefD.GetValue(), 12);
    auto* owner = reinterpret_cast<COneUsinage*>(&d);
    d.SetOwner(owner);
    EXPECT_EQ(d.m_Owner, owner);
}
