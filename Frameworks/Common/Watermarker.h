#pragma once

#include <string>

namespace Vesk {

struct Stream;

// An MD5 integrity code over data, files and stream frames. A piece of data or a file carries its code in its last
// 16 bytes, computed over the bytes before it; a stream frame carries the code of its payload in its trailer. Codes
// handed out are new 16-byte arrays, freed by the caller with delete[]. No state: any thread.
class Watermarker {
public:
    static constexpr unsigned long CodeSize = 16;

    Watermarker();
    virtual ~Watermarker();

    unsigned long GetCodeSize() const;

    // The code of all len bytes; 1.
    int GetCode(const unsigned char* data, unsigned long len, unsigned char*& out);
    // The code of the frame's payload; 0 for a null or invalid frame.
    int GetCode(const Stream* frame, unsigned char*& out);
    // The code of the whole file; 0 when it cannot be read.
    int GetCode(const std::string& path, unsigned char*& out);

    // The code kept in the last 16 bytes; 0 when there are fewer.
    int GetVisibleCode(const unsigned char* data, unsigned long len, unsigned char*& out);
    // The code kept in the frame's trailer; 0 when the trailer holds none.
    int GetVisibleCode(const Stream* frame, unsigned char*& out);
    // The last 16 bytes of the file, opened for reading only; 0 when it cannot be opened or is shorter.
    int GetVisibleCode(const std::string& path, unsigned char*& out);

    // 1 when the kept code and the code of what it covers differ; 0 when they agree or either cannot be had.
    int IsDamaged(const Stream* frame);
    int IsDamaged(const unsigned char* data, unsigned long len);
    int IsDamaged(const std::string& path);
};

} // namespace Vesk
