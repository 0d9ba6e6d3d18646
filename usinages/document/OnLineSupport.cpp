/*
 * Starts a screen-sharing program with arguments fetched from a web site, or with built-in ones.
 * OnStartSupport drives the whole path: it reads the chosen number, builds the address with
 * RequestAddress, collects a bounded reply, cuts the argument text out with FindArguments and has
 * SplitArguments check it. The fetched text reaches the command line only if every word of it
 * passes that check; an empty reply and a refused one both end in BuiltInArguments. The static
 * helpers touch no dialog state.
 */
#include "document/OnLineSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/CString.h"
#include "base/process.h"
#include "document/AppState.h"
#include "document/SiteConnection.h"
#include "net/Http.h"
#include "ui/Controls.h"

namespace {

CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Bytes that may stand in a URL as they are; every other byte is encoded as %XX.
bool UrlByte(unsigned char c)
{
    // '%' is kept, so a sequence that is already encoded is not encoded twice; a space becomes %20
    // and '#' becomes %23.
    return std::isalnum(c) || std::strchr("-._~/?&=%:@!$'()*+,;", c) != nullptr;
}

bool ValidHost(const CString& host)
{
    // 253 characters is the longest DNS name in text form. The loop below lets only letters,
    // digits, '-' and '.' through, so an IPv6 address with its colons is refused.
    if (host.IsEmpty() || host.GetLength() > 253 || host[0] == '-' || host[0] == '.')
        return false;
    for (int i = 0; i < host.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (!std::isalnum(c) && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool ValidEndpoint(const CString& token)
{
    // The last colon parts host and port: "host:5500" gives "host" and "5500". An absent host, an
    // absent port or more than five characters after the colon is refused; the five-digit limit
    // also keeps atoi below from overflowing.
    const int colon = token.ReverseFind(':');
    if (colon <= 0 || colon == token.GetLength() - 1 || token.GetLength() - colon - 1 > 5)
        return false;
    const CString port = token.Mid(colon + 1);
    for (int i = 0; i < port.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(port[i])))
            return false;
    const int p = std::atoi(port.GetString());
    // "host:70000" passes the digit test and is stopped by this range; "a:b:80" fails because its
    // host part "a:b" still holds a colon.
    return p >= 1 && p <= 65535 && ValidHost(token.Left(colon));
}

}  // namespace

COnLineSupport::COnLineSupport(CWnd* parent) : CDialog(IDD, parent) {}

void COnLineSupport::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Support en ligne").Font("MS Sans Serif", 8).MinSize(420, 0);
    t.Row().Static(IDC_STATIC,
                   Cp("Le bouton ci-dessous  permet de debuter une session de partage d'ecran pour le support "
                      "technique. \nVotre  ordinateur doit etre connecté à internet et votre ecran sera visible  "
                      "pendant la durée de la session."))
        .Grow();
    t.Row().Button(IDC_START, "Demarrer le partage d'ecran avec KALDO", BS_PUSHBUTTON | WS_TABSTOP).Grow();
    t.Row().Static(IDC_STATIC, "Merci de contacter KALDO ou votre revendeur avant de continuer\n\nATTENTION").Grow();
    t.Row().Button(IDC_START_WITH, "Demarrer le partage d'ecran avec:", BS_PUSHBUTTON | WS_TABSTOP).Grow();
    t.Row().Static(IDC_STATIC, Cp("N° du Support:"), 100).Combo(IDC_NUMBER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60)
        .Stretch().Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 90);
}

BOOL COnLineSupport::OnInitDialog()
{
    // The list is filled before the base call, which moves m_nIndex into the combo box: an entry
    // must exist before it can be selected.
    if (auto* number = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NUMBER)))
        for (const char* item : {"1", "2", "3", "4", "5", "6", "7", "8", "9"})
            number->AddString(item);
    return CDialog::OnInitDialog();
}

void COnLineSupport::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_NUMBER, m_nIndex);
}

void COnLineSupport::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_START, [this] { OnStartSupport(); });
}

CString COnLineSupport::RequestAddress(const CString& site, int index, float version)
{
    CString address;
    address.Format("%s/supportAdd.php?code=%d&prod=%s&amail=%s&TornvaleVersion=%f", site.GetString(), index,
                   kProductCode, kPlaceholderMail, static_cast<double>(version));
    CString scheme, server, object;
    int port = 0;
    // Splitting first means that only the object path is folded and encoded, not the scheme or the
    // server. An address that cannot be split gives an empty text, for which OnStartSupport sends
    // no request.
    if (!HttpSplitUrl(address, &scheme, &server, &port, &object))
        return CString();
    FoldAccents(object);
    CString encoded;
    for (int i = 0; i < object.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(object[i]);
        if (UrlByte(c))
            encoded += static_cast<char>(c);
        else
            encoded.AppendFormat("%%%02X", c);
    }
    CString rebuilt;
    rebuilt.Format("%s://%s:%d%s", scheme.GetString(), server.GetString(), port, encoded.GetString());
    return rebuilt;
}

CString COnLineSupport::FindArguments(const char* reply, size_t size)
{
    // Kept from chunk to chunk, so that a tag begun in one and closed in the next is still
    // removed.
    bool insideTag = false;
    for (size_t at = 0, chunk = 0; at < size && chunk < 10; at += 1023, ++chunk) {
        const size_t n = std::min<size_t>(1023, size - at);
        // A chunk is taken as a text: it ends at its first zero byte.
        CString text(reply + at, static_cast<int>(n));
        const int zero = text.Find('\0');
        if (zero >= 0)
            text = text.Left(zero);
        StripHtmlTags(text, insideTag);
        const int add = text.Find("ADD=");
        // The 4 steps over "ADD=" itself; the text returned runs at most to the end of this chunk.
        if (add >= 0)
            return text.Mid(add + 4);
    }
    return CString();
}

bool COnLineSupport::SplitArguments(const CString& text, std::vector<CString>& args)
{
    std::vector<CString> tokens;
    CString token;
    // The loop goes one step past the end, where a space is supplied, so the last word is closed
    // like the others.
    for (int i = 0; i <= text.GetLength(); ++i) {
        const char c = i < text.GetLength() ? text[i] : ' ';
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!token.IsEmpty())
                tokens.push_back(token);
            token.Empty();
        } else {
            token += c;
        }
    }
    bool connect = false, endpoint = false, noRegistry = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        // The endpoint is checked and consumed together with its option. Each option is accepted
        // once, in either order: "-connect host:5500 -noregistry" passes, while a second
        // "-connect" or a host:port standing alone returns false.
        if (tokens[i] == "-connect" && !connect && i + 1 < tokens.size() && ValidEndpoint(tokens[i + 1])) {
            connect = endpoint = true;
            ++i;
        } else if (tokens[i] == "-noregistry" && !noRegistry) {
            noRegistry = true;
        } else {
            return false;
        }
    }
    if (!connect || !endpoint)
        return false;
    // Assigned last, so a refusal leaves the caller's list as it was.
    args = tokens;
    return true;
}

std::vector<CString> COnLineSupport::BuiltInArguments(int index)
{
    CString endpoint;
    // The index counts from 0, so 3 is the entry "4" of the list.
    endpoint.Format("%s:%d", kSupportHost, index == 3 ? 5501 : 5500);
    return {"-connect", endpoint, "-noregistry"};
}

void COnLineSupport::OnStartSupport()
{
    // Brings the combo box's choice into m_nIndex, which the request and the built-in arguments
    // both use.
    UpdateData(TRUE);
    const CMivoSettings& s = MivoSettings();
    CString folder = s.programFolder;
    while (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == '/' || folder[folder.GetLength() - 1] == '\\'))
        folder = folder.Left(folder.GetLength() - 1);
    const CString program = folder + "\\kaldo_support_en_ligne.exe";
    std::vector<CString> args;
    {
        CSiteConnectionDlg site(this, FALSE);
        const CString address = RequestAddress(site.GetSiteAddress(), m_nIndex, s.version);
        std::string reply;
        if (!address.IsEmpty())
            site.Get(address, [&](const char* data, size_t size) {
                // The reply is capped at 10230 bytes, the most that FindArguments reads. With
                // 10000 bytes held and 500 arriving, 230 are taken; the size never passes the cap,
                // so the unsigned subtraction cannot wrap.
                reply.append(data, std::min(size, 10 * 1023 - reply.size()));
                return reply.size() < 10 * 1023;
            });
        const CString text = FindArguments(reply.data(), reply.size());
        if (!SplitArguments(text, args))
            args = BuiltInArguments(m_nIndex);
    }
    std::vector<CString> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // A missing program simply does not start.
    if (HPROCESS p = StartProcess(argv))
        CloseProcessHandle(p);
    EndDialog(IDCANCEL);
}
