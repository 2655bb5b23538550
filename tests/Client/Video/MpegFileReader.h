#pragma once

#include <string>
#include <vector>

// What stock libavformat and libavcodec read from an MPEG file: its container, its one video stream and every
// picture in it, packed planar 4:2:0 (luma, then U, then V) when asked.
struct MpegFileReader {
    using Picture = std::vector<unsigned char>;

    bool opened = false; // the container opened and holds a video stream
    std::string format;  // the container's short name
    std::string codec;   // the video stream's codec name
    int width = 0;
    int height = 0;
    int rateNum = 0; // the stream's picture rate
    int rateDen = 1;
    int pictures = 0;         // pictures decoded
    double seconds = 0;       // from the first picture's time to the end of the last
    bool evenlySpaced = true; // every stamped picture one picture's length after the one before
    bool endCode = false;     // the file ends with the program stream's end code: it was closed
    std::vector<Picture> kept;

    // Reads the whole file; keeps the pictures when asked.
    static MpegFileReader Read(const std::string& path, bool keepPictures = false);
};
