#pragma once

// The skin images compiled into the client library (":/images/..."). A static library's resource object is only
// linked in when something refers to it, so whoever shows skinned widgets calls Load() first; every skinned widget
// of the shell does so in its constructor. GUI thread.
class SkinResources {
public:
    static void Load();
};
