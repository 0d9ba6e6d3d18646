// helpnav: the help and video browser that Mivo starts for every help request.
#include <vector>

#include "HelpApp.h"
#include "HelpStrings.h"
#include "web/WebView.h"

int main(int argc, char** argv)
{
    WebViewPrepare();
    HelpSetLanguage(HelpUserLanguageIsFrench());
    std::vector<CString> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    CHelpApp app(args);
    const int rc = AfxWinMain(argc, argv);
    // A later start has handed its page over: it ends well, without a window.
    return app.m_bOwner ? rc : 0;
}
