#pragma once

#include <QtGlobal>

// A Qt message handler that appends each message, with its kind and the local time of day, to the file
// "velmora-log" in the current folder; a fatal message then ends the program. The program does not install it.
// Any thread, one message at a time.
void myMessageHandler(QtMsgType type, const char* msg);
