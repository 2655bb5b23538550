#pragma once

// The skin images compiled into the client library (":/images/..."). A static library's resource object is only
// linked in when something refers to it, so whoever shows skinned widgets calls Load() first; the skinned widgets
// here and in the shell do so in their constructors. GUI thread.
class SkinResources {
public:
    static void Load();
};
