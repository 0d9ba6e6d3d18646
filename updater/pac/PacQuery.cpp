// updater_pac URL: asks libproxy for the proxies of URL and writes them, one a line
// ("direct://" or "http://host:port"). The updater runs it with an environment that names the
// auto-configuration script (PX_CONFIG_ORDER=envvar, http_proxy=pac+file://...), so that a
// script is evaluated in a process of its own, never in the updater's. Exit 0 with an answer,
// 1 without one, 2 on a wrong call.
#include <proxy.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    pxProxyFactory* factory = px_proxy_factory_new();
    if (!factory)
        return 1;
    char** proxies = px_proxy_factory_get_proxies(factory, argv[1]);
    int found = 0;
    for (char** p = proxies; p && *p; ++p) {
        std::printf("%s\n", *p);
        ++found;
    }
    // The caller reads the first line and ends this process: the answer leaves now.
    std::fflush(stdout);
    px_proxy_factory_free_proxies(proxies);
    px_proxy_factory_free(factory);
    return found ? 0 : 1;
}
