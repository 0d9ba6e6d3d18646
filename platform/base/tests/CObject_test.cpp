#include "base/CObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/collections.h"
#include "MisuseRecorder.h"

// Three levels under CObject, each with a different kind of run-time class.
class CTestShape : public CObject {
    DECLARE_DYNAMIC(CTestShape)
public:
    int m_shape = 1;
};

class CTestCircle : public CTestShape {
    DECLARE_DYNCREATE(CTestCircle)
public:
    double m_radius = 2.5;
};

class CTestArc : public CTestCircle {
    DECLARE_SERIAL(CTestArc)
public:
    double m_sweep = 90.0;
};

class CTestTool : public CObject {
    DECLARE_DYNCREATE(CTestTool)
};

// No run-time class of its own: reports its base's, as the element classes do.
class CTestPlainArc : public CTestArc {
};

IMPLEMENT_DYNAMIC(CTestShape, CObject)
IMPLEMENT_DYNCREATE(CTestCircle, CTestShape)
IMPLEMENT_SERIAL(CTestArc, CTestCircle, 3)
IMPLEMENT_DYNCREATE(CTestTool, CObject)

TEST(CObject, RuntimeClassRecords)
{
    const CRuntimeClass* arc = RUNTIME_CLASS(CTestArc);
    EXPECT_STREQ(arc->m_lpszClassName, "CTestArc");
    EXPECT_EQ(arc->m_nObjectSize, static_cast<int>(sizeof(CTestArc)));
    EXPECT_EQ(arc->m_wSchema, 3u);
    EXPECT_EQ(arc->m_pBaseClass, RUNTIME_CLASS(CTestCircle));
    EXPECT_EQ(RUNTIME_CLASS(CTestCircle)->m_wSchema, 0xFFFFu);
    EXPECT_EQ(RUNTIME_CLASS(CTestCircle)->m_pBaseClass, RUNTIME_CLASS(CTestShape));
    EXPECT_EQ(RUNTIME_CLASS(CTestShape)->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(CTestArc::GetThisClass(), arc);

    CTestArc a;
    CTestPlainArc p;
    const CObject& ra = a;
    EXPECT_EQ(ra.GetRuntimeClass(), arc);
    EXPECT_EQ(p.GetRuntimeClass(), arc);
}

TEST(CObject, IsKindOfThroughTwoLevels)
{
    CTestArc arc;
    CTestCircle circle;
    CTestTool tool;
    struct Case {
        const CObject* object;
        const CRuntimeClass* cls;
        bool expected;
    };
    const Case cases[] = {
        {&arc, RUNTIME_CLASS(CTestArc), true},
        {&arc, RUNTIME_CLASS(CTestCircle), true},
        {&arc, RUNTIME_CLASS(CTestShape), true},
        {&arc, RUNTIME_CLASS(CObject), true},
        {&arc, RUNTIME_CLASS(CTestTool), false},
        {&arc, nullptr, false},
        {&circle, RUNTIME_CLASS(CTestArc), false}, // a base is not of its derived class
        {&circle, RUNTIME_CLASS(CTestShape), true},
        {&tool, RUNTIME_CLASS(CTestShape), false},
        {&tool, RUNTIME_CLASS(CObject), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->IsKindOf(c.cls) != FALSE, c.expected)
            << c.object->GetRuntimeClass()->m_lpszClassName << " of "
            << (c.cls ? c.cls->m_lpszClassName : "(null)");
    }
}

TEST(CObject, CreationByClassName)
{
    // A class of this file, found by its exact name and created with its constructor.
    CRuntimeClass* cls = CRuntimeClass::FromName("CTestArc");
    ASSERT_EQ(cls, RUNTIME_CLASS(CTestArc));
    std::unique_ptr<CObject> obj(cls->CreateObject());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetRuntimeClass(), RUNTIME_CLASS(CTestArc));
    CTestArc* arc = DYNAMIC_DOWNCAST(CTestArc, obj.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_sweep, 90.0);
    EXPECT_EQ(arc->m_radius, 2.5);

    std::unique_ptr<CObject> circle(CRuntimeClass::CreateObject("CTestCircle"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRuntimeClass(), RUNTIME_CLASS(CTestCircle));

    // Classes of the platform layer are registered too.
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("CPtrList"), RUNTIME_CLASS(CPtrList));
    EXPECT_EQ(CRuntimeClass::FromName("CStringArray"), RUNTIME_CLASS(CStringArray));

    // Not found, or found but without a creation function.
    EXPECT_EQ(CRuntimeClass::FromName("ctestarc"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CTestAr"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(""), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CTestShape"), RUNTIME_CLASS(CTestShape));
    EXPECT_EQ(RUNTIME_CLASS(CTestShape)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CTestShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(CObject, ClassOfAStaticLibraryThatNothingReferences)
{
    // Linked whole into the test program (see platform/base/CMakeLists.txt): without
    // that, the linker leaves its object file out and the name is unknown.
    CRuntimeClass* cls = CRuntimeClass::FromName("CNamedOnlyClass");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CObject));
    std::unique_ptr<CObject> obj(cls->CreateObject());
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->GetRuntimeClass()->m_lpszClassName, "CNamedOnlyClass");
}

TEST(CObject, RegistrationIsCountedAndUndone)
{
    // A plug-in that carries a copy of an object file registers the same class again;
    // unloading it must not take the host's class out, and an unloaded class must go.
    static CRuntimeClass pluginClass = {"CTestPluginPage", 8, 0xFFFF, nullptr, RUNTIME_CLASS(CObject)};
    EXPECT_EQ(CRuntimeClass::FromName("CTestPluginPage"), nullptr);
    {
        CRuntimeClassRegistration first(&pluginClass);
        {
            CRuntimeClassRegistration second(&pluginClass);
            EXPECT_EQ(CRuntimeClass::FromName("CTestPluginPage"), &pluginClass);
        }
        EXPECT_EQ(CRuntimeClass::FromName("CTestPluginPage"), &pluginClass);
    }
    EXPECT_EQ(CRuntimeClass::FromName("CTestPluginPage"), nullptr);

    // A second class of an already registered name does not hide the first one.
    static CRuntimeClass impostor = {"CTestArc", 8, 0xFFFF, nullptr, RUNTIME_CLASS(CObject)};
    CRuntimeClassRegistration r(&impostor);
    EXPECT_EQ(CRuntimeClass::FromName("CTestArc"), RUNTIME_CLASS(CTestArc));
}

TEST(CObject, DownCasts)
{
    MisuseRecorder misuse;
    CTestArc arc;
    CTestTool tool;
    CObject* pArc = &arc;
    CObject* pTool = &tool;

    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestCircle, pArc), &arc);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, pArc), &arc);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, pTool), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestShape, static_cast<CObject*>(nullptr)), nullptr);
    EXPECT_EQ(misuse.Take(), 0);

    EXPECT_EQ(STATIC_DOWNCAST(CTestCircle, pArc), &arc);
    EXPECT_EQ(STATIC_DOWNCAST(CTestCircle, static_cast<CObject*>(nullptr)), nullptr);
    EXPECT_EQ(misuse.Take(), 0);
    // A wrong cast gives null rather than a pointer to an object of another class.
    EXPECT_EQ(STATIC_DOWNCAST(CTestCircle, pTool), nullptr);
    EXPECT_EQ(misuse.Take(), 1);
}

TEST(Misuse, DefaultHandlerPrintsAndAssertsInDebugBuilds)
{
    {
        MisuseRecorder misuse;
        ReportMisuse("recorded");
        EXPECT_EQ(misuse.Last(), "recorded");
    }
    // The recorder put the default handler back.
#ifdef NDEBUG
    testing::internal::CaptureStderr();
    ReportMisuse("RemoveHead on an empty list");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("RemoveHead on an empty list"), std::string::npos);
#else
    EXPECT_DEATH(ReportMisuse("RemoveHead on an empty list"), "RemoveHead on an empty list");
#endif
}
