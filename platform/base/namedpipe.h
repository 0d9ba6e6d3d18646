// The server end of a named pipe in message mode, on a Unix-domain socket of the sequenced
// packet kind (each write is one message, read whole or cut to the reader's buffer). The pipe
// "\\.\Pipe\NAME" is the socket NAME in a folder of the user's runtime folder that only the
// user can reach; one instance at a time, and only a peer of the same user is accepted. Every
// wait has a time limit.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

class CNamedPipeServer {
public:
    CNamedPipeServer() = default;
    ~CNamedPipeServer() { Close(); }
    CNamedPipeServer(const CNamedPipeServer&) = delete;
    CNamedPipeServer& operator=(const CNamedPipeServer&) = delete;

    // The socket's path for a pipe name ("\\.\Pipe\ZW3Dcomm" or the bare "ZW3Dcomm").
    static CString SocketPath(const char* pipeName);

    // False when the folder or the socket cannot be made, or another server holds the name.
    bool Create(const char* pipeName);
    // Waits for one client of this user; false after the time limit, or for a peer of
    // another user (which is refused).
    bool WaitForClient(DWORD timeoutMs);
    // One message into the buffer: its length (a longer message is cut to size), 0 when the
    // peer closed, -1 on error or after the time limit.
    int Read(void* buffer, int size, DWORD timeoutMs);
    // One message; false unless it was written whole.
    bool Write(const void* data, int size);
    // Ends the connection with the client; the server waits for the next one.
    void Disconnect();
    // Ends the connection and removes the socket.
    void Close();

    bool IsOpen() const { return m_listen >= 0; }

private:
    int m_listen = -1;
    int m_peer = -1;
    CString m_path;
};

// The client end: one message to the server of the pipe name. False when no server of this
// user listens there or the message is not taken whole within the time limit.
bool NamedPipeSend(const char* pipeName, const void* data, int size, DWORD timeoutMs);
