// The client end of the named pipes: a message taken whole and acknowledged, several clients
// one after the other on one server, and no server.
#include "base/namedpipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct RuntimeFolder {
    RuntimeFolder()
    {
        char tmpl[] = "/tmp/pipeclient_XXXXXX";
        path = mkdtemp(tmpl);
        const char* old = getenv("XDG_RUNTIME_DIR");
        saved = old ? old : "";
        had = old != nullptr;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (had)
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(path);
    }
    std::string path, saved;
    bool had = false;
};

TEST(NamedPipeClient, MessagesReachTheServerOneClientAfterTheOther)
{
    RuntimeFolder folder;
    EXPECT_FALSE(NamedPipeSend("telvo-test", "x", 1, 200)) << "no server";
    CNamedPipeServer server;
    ASSERT_TRUE(server.Create("telvo-test"));
    CNamedPipeServer second;
    EXPECT_FALSE(second.Create("telvo-test")) << "one server a name";
    // Its probe connected and left: a client that reads as closed, dropped.
    ASSERT_TRUE(server.WaitForClient(1000));
    char probe[4];
    EXPECT_EQ(server.Read(probe, sizeof probe, 1000), 0);
    server.Disconnect();
    for (const std::string message : {std::string("first\0with a zero", 17), std::string(40000, 'y')}) {
        bool sent = false;
        std::thread client([&] { sent = NamedPipeSend("telvo-test", message.data(), static_cast<int>(message.size()), 5000); });
        ASSERT_TRUE(server.WaitForClient(5000));
        std::string got(65536, '\0');
        const int n = server.Read(got.data(), static_cast<int>(got.size()), 5000);
        ASSERT_GT(n, 0);
        got.resize(static_cast<size_t>(n));
        const char taken = 1;
        EXPECT_TRUE(server.Write(&taken, 1));
        server.Disconnect();
        client.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(got, message);
    }
    // A server that never answers: the client gives up after its time.
    std::thread client([] { EXPECT_FALSE(NamedPipeSend("telvo-test", "z", 1, 300)); });
    ASSERT_TRUE(server.WaitForClient(5000));
    client.join();
    server.Disconnect();
    server.Close();
    // The socket of a server that ended does not answer.
    EXPECT_FALSE(NamedPipeSend("telvo-test", "x", 1, 200));
}

TEST(NamedPipeClient, AFolderOthersCanEnterIsRefused)
{
    RuntimeFolder folder;
    CNamedPipeServer server;
    ASSERT_TRUE(server.Create("telvo-open-test"));
    const std::string pipes = folder.path + "/mivo-pipes";
    ASSERT_EQ(chmod(pipes.c_str(), 0777), 0);
    EXPECT_FALSE(NamedPipeSend("telvo-open-test", "x", 1, 200));
    chmod(pipes.c_str(), 0700);
}

} // namespace
