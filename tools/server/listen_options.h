#pragma once

#include <httplib.h>

// How the fake and demo providers listen, as servers do: a start on the port of a run that just
// ended binds although that run's connections still wait out their close (TIME_WAIT), and a
// second server never binds beside a running one. The library's own choice on Linux,
// SO_REUSEPORT, lets two servers share one port; its Windows one already holds both rules.
inline void listenAsServersDo(httplib::Server& server) {
#ifndef _WIN32
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
#else
    (void)server;
#endif
}
