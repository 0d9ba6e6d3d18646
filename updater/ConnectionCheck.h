// Whether the machine reaches the internet: a TCP connection to each probe host, both tried.
// There is no autodial value on this system: its state is -1 and nothing is written.
#pragma once

#include <string>
#include <vector>

// "host" (port 80) or "host:port"; the time-out bounds the connect.
bool ProbeHost(const std::string& host, int timeoutMs = 3000);
// True when at least one of the hosts accepted a connection; the default hosts when empty.
bool IsConnectedToInternet(const std::vector<std::string>& hosts = {}, int timeoutMs = 3000);
int GetAutodialState();
void SetAutodialState(int state);
