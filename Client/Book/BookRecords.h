#pragma once

// The records the editors hand to the device book: fixed C records, each text zero-terminated UTF-8.

struct _QDeviceInfo {
    int idx;
    char name[256];
    char host[256];
    char httpport[6];
    char rtspport[6];
    char userid[256];
    char userpass[256];
};

struct _QGroupInfo {
    int idx;
    char name[256];
};
