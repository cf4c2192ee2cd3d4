// Output services on Windows: pictures through the Windows Imaging Component's
// PNG encoder. The video encoder is a POSIX pipeline and is not offered here.
#include "platform/output.h"

#include <windows.h>
#include <wincodec.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

namespace {

// Releases a COM interface when it leaves scope.
template <class T>
struct ComRef {
    // Stays null when creation fails, and the destructor then has nothing to release.
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
    // For calls that return an interface through a pointer. It does not release a previous one, so
    // a ComRef is filled only once.
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Returns an empty string when the conversion fails or the path is empty.
std::wstring wide_path(const char* path) {
    // Command-line arguments arrive in the ANSI code page.
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    // The length includes the terminating zero because the input length is -1: "a.png" gives 6,
    // and the resize below trims it to 5.
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
    wide.resize(size_t(length) - 1);
    return wide;
}

// Builds the chain from factory to stream, encoder and frame, stopping at the first failing step.
// The ComRefs release what was made in reverse order on every return, before the caller
// uninitialises COM.
HRESULT encode_png(const std::wstring& path, const uint8_t* rgb, int width, int height) {
    ComRef<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr)) return hr;
    ComRef<IWICStream> stream;
    if (FAILED(hr = factory->CreateStream(stream.out()))) return hr;
    if (FAILED(hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) return hr;
    ComRef<IWICBitmapEncoder> encoder;
    if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()))) return hr;
    if (FAILED(hr = encoder->Initialize(stream.p, WICBitmapEncoderNoCache))) return hr;
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> options;
    if (FAILED(hr = encoder->CreateNewFrame(frame.out(), options.out()))) return hr;
    if (FAILED(hr = frame->Initialize(options.p))) return hr;
    if (FAILED(hr = frame->SetSize(UINT(width), UINT(height)))) return hr;
    // The PNG encoder takes 24-bit pixels in blue, green, red order.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(hr = frame->SetPixelFormat(&format))) return hr;
    // SetPixelFormat writes back the format the encoder will really use, which may differ from the
    // one asked for; the bytes below would then be misread.
    if (format != GUID_WICPixelFormat24bppBGR) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const size_t stride = size_t(width) * 3;
    // Rows are packed without padding: 640 x 480 gives a stride of 1920 and 921600 bytes in all.
    std::vector<uint8_t> bgr(stride * size_t(height));
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i];
    }
    if (FAILED(hr = frame->WritePixels(UINT(height), UINT(stride), UINT(bgr.size()), bgr.data()))) return hr;
    // The frame has to be committed before the encoder, whose own commit finishes the file.
    if (FAILED(hr = frame->Commit())) return hr;
    return encoder->Commit();
}

}  // namespace

bool platform_write_png(const char* path, const uint8_t* rgb, int width, int height) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring wide = wide_path(path);
    const HRESULT hr = wide.empty() ? E_INVALIDARG : encode_png(wide, rgb, width, height);
    // Only a successful initialisation is balanced. It fails when the thread already uses another
    // threading model; COM is then available anyway and is not this function's to shut down.
    if (SUCCEEDED(init)) CoUninitialize();
    if (FAILED(hr)) {
        fprintf(stderr, "xmasdemo: cannot write %s: imaging component error 0x%08lx\n", path, static_cast<unsigned long>(hr));
        return false;
    }
    return true;
}

const char* platform_child_processes_missing() {
    return "the video is piped to ffmpeg, which only the Linux build does";
}

// The ".exe" is added only when program has no extension. A result that fits returns its length
// without the terminator, 0 means not found, and a buffer too small returns the size needed, which
// the upper bound rejects.
bool platform_program_on_path(const char* program) {
    char found[MAX_PATH];
    const DWORD n = SearchPathA(nullptr, program, ".exe", DWORD(sizeof found), found, nullptr);
    return n > 0 && n < sizeof found;
}

// Resets *child even though nothing starts, so it never keeps an old id or pipe.
int platform_spawn(const std::vector<std::string>&, bool, ChildProcess* child) {
    *child = ChildProcess{};
    return ENOSYS;
}

bool platform_write_child(const ChildProcess&, const uint8_t*, size_t) { return false; }

void platform_close_child_input(ChildProcess* child) { child->input = -1; }

int platform_wait_child(ChildProcess* child) {
    child->id = -1;
    return -1;
}

int platform_folder_accepts_files(const char* folder) {
    char probe[MAX_PATH];
    // With 0 as the number, the call picks an unused name and creates the file, which is what
    // proves the folder writable; another number would only build a name. The empty file is
    // deleted below.
    if (GetTempFileNameA(folder, "xmd", 0, probe) == 0) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY: return ENOENT;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        default: return EIO;
        }
    }
    DeleteFileA(probe);
    return 0;
}

// Mode 2 asks for write permission: a missing file gives ENOENT, a read-only one EACCES.
int platform_file_writable(const char* path) { return _access(path, 2) == 0 ? 0 : errno; }

const char* platform_headless_note() {
    return "on Windows, headless runs draw in a window of their own (the virtual clock still needs no sound card)";
}

bool platform_stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }
