/* The bench's yardstick: a bare thread-per-connection Winsock server answering one fixed reply (api_bench.sh). */
#include <winsock2.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* main sets these before the first thread starts and nothing writes them later, so the threads
   read them without a lock. */
static char *reply;
static int replyLen, withTimeouts, withFileProbe;

static DWORD WINAPI serve(LPVOID arg) {
    SOCKET s = (SOCKET)arg;
    char buf[8192];
    int have = 0, n;
    if (withTimeouts) {
        DWORD ms = 30000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char *)&ms, sizeof ms);
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, (const char *)&ms, sizeof ms);
    }
    /* One byte stays free for the terminator strstr needs, so at most 8191 bytes are read. A full
       buffer, a close or a timeout before the blank line ends the connection without a reply. */
    while (have < (int)sizeof buf - 1 && (n = recv(s, buf + have, sizeof buf - 1 - have, 0)) > 0) {
        have += n;
        buf[have] = 0;
        /* Searches the whole buffer, as the blank line may be split between two receives. */
        if (strstr(buf, "\r\n\r\n")) {
            if (withFileProbe) GetFileAttributesA("api");
            /* send may take only a part: if 600 of 1000 bytes go first, the next call sends 400
               from offset 600. */
            for (int sent = 0; sent < replyLen; sent += n)
                if ((n = send(s, reply + sent, replyLen - sent, 0)) <= 0) break;
            break;
        }
    }
    closesocket(s);
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 3) { fprintf(stderr, "usage: %s PORT REPLY_FILE [tfl]\n", argv[0]); return 2; }
    const char *extras = argc > 3 ? argv[3] : "";
    /* The letters combine in any order: t sets socket timeouts, f adds a file lookup per request,
       l loads five system DLLs. */
    withTimeouts = strchr(extras, 't') != NULL;
    withFileProbe = strchr(extras, 'f') != NULL;
    if (strchr(extras, 'l')) {
        const char *dlls[] = {"advapi32", "comctl32", "gdi32", "shell32", "user32"};
        for (int i = 0; i < 5; ++i) LoadLibraryA(dlls[i]);
    }
    FILE *f = fopen(argv[2], "rb");
    if (!f) { perror(argv[2]); return 1; }
    reply = malloc(1 << 20);
    /* Takes at most 1 MiB of the file; the rest of a longer one is not sent. */
    replyLen = (int)fread(reply, 1, 1 << 20, f);
    fclose(f);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {0};
    a.sin_family = AF_INET;
    a.sin_port = htons((u_short)atoi(argv[1]));
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    if (bind(l, (struct sockaddr *)&a, sizeof a) || listen(l, SOMAXCONN)) {
        fprintf(stderr, "bind/listen failed: %d\n", WSAGetLastError());
        return 1;
    }
    printf("listening on %s, %d reply bytes, extras \"%s\"\n", argv[1], replyLen, extras);
    /* Gets the line out even when stdout is a buffered pipe, since the loop below never ends. */
    fflush(stdout);
    for (;;) {
        SOCKET c = accept(l, NULL, NULL);
        /* The pause keeps a failing accept from spinning. */
        if (c == INVALID_SOCKET) { Sleep(10); continue; }
        HANDLE t = CreateThread(NULL, 0, serve, (LPVOID)c, 0, NULL);
        /* Closing the handle does not stop the thread, which closes the socket itself; without a
           thread that falls to this loop. */
        if (t) CloseHandle(t); else closesocket(c);
    }
}
