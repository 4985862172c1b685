/*
 * Shows the system's file dialogs through COM. Each pick function passes run_dialog the kind of
 * dialog and a callback that sets it up. run_dialog then starts COM for the thread, creates the
 * dialog, calls the callback, shows the dialog and copies the chosen path out.
 */
#include "platform/pickers.h"

#include <system_error>

#include <windows.h>
#include <shobjidl.h>

namespace quorvane::platform {

namespace {

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures; the length excludes a terminating zero because the text size
    // is given.
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// COM for the calling thread for as long as the chooser is shown.
struct ComScope {
    // The shell dialogs need a single-threaded apartment.
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~ComScope() {
        // Only a successful CoInitializeEx, including one that found COM already started, may be
        // balanced by CoUninitialize.
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

// Owns one COM reference and releases it at scope end; a null pointer, left by a failed creation,
// is skipped.
template <class T>
struct Released {
    T* pointer = nullptr;
    ~Released() {
        if (pointer) pointer->Release();
    }
};

// Shows the dialog (prepared by `setup`) and returns the chosen item's file-system path.
template <class Setup>
std::optional<std::filesystem::path> run_dialog(REFCLSID kind, Setup setup) {
    // Declared before the dialog and the item, so it is destroyed after them: their Release calls
    // must come before CoUninitialize.
    ComScope com;
    // RPC_E_CHANGED_MODE means the thread already runs COM in another mode; COM is usable then, so
    // the dialog goes on.
    if (FAILED(com.result) && com.result != RPC_E_CHANGED_MODE) return std::nullopt;
    Released<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(&dialog.pointer))))
        return std::nullopt;
    if (!setup(*dialog.pointer)) return std::nullopt;
    if (FAILED(dialog.pointer->Show(nullptr))) return std::nullopt;  // also when cancelled
    Released<IShellItem> item;
    if (FAILED(dialog.pointer->GetResult(&item.pointer))) return std::nullopt;
    PWSTR raw = nullptr;
    if (FAILED(item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &raw)) || !raw) return std::nullopt;
    // The path is copied before the buffer, which belongs to the COM allocator, is freed.
    std::filesystem::path chosen(raw);
    CoTaskMemFree(raw);
    return chosen;
}

bool add_options(IFileDialog& dialog, FILEOPENDIALOGOPTIONS more) {
    FILEOPENDIALOGOPTIONS options = 0;
    // The current options are read first so that the dialog's defaults stay set.
    // FOS_FORCEFILESYSTEM limits choices to items that have the file-system path run_dialog asks
    // for.
    if (FAILED(dialog.GetOptions(&options))) return false;
    return SUCCEEDED(dialog.SetOptions(options | FOS_FORCEFILESYSTEM | more));
}

}  // namespace

Picked pick_folder(const std::filesystem::path& start_folder) {
    return run_dialog(CLSID_FileOpenDialog, [&](IFileDialog& dialog) {
        if (!add_options(dialog, FOS_PICKFOLDERS)) return false;
        if (!start_folder.empty()) {
            Released<IShellItem> folder;
            std::error_code ec;
            // The shell parses only absolute paths here. If the folder cannot be resolved, the
            // dialog still opens, in a folder of its own choice.
            std::filesystem::path absolute = std::filesystem::absolute(start_folder, ec);
            if (ec) absolute = start_folder;
            if (SUCCEEDED(SHCreateItemFromParsingName(absolute.c_str(), nullptr, IID_IShellItem,
                                                      reinterpret_cast<void**>(&folder.pointer))))
                dialog.SetFolder(folder.pointer);
        }
        return true;
    });
}

Picked pick_open_file(const std::string& filter_name, const std::vector<std::string>& extensions) {
    std::wstring name = widen(filter_name);
    std::wstring pattern;
    for (const auto& ext : extensions) {
        // png and jpg give "*.png;*.jpg", a single filter with two patterns.
        if (!pattern.empty()) pattern += L';';
        pattern += L"*." + widen(ext);
    }
    return run_dialog(CLSID_FileOpenDialog, [&](IFileDialog& dialog) {
        if (!add_options(dialog, FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST)) return false;
        if (!pattern.empty()) {
            // The filter only points into `name` and `pattern`, which outlive the dialog because
            // run_dialog returns before they go.
            COMDLG_FILTERSPEC filter{name.c_str(), pattern.c_str()};
            dialog.SetFileTypes(1, &filter);
        }
        return true;
    });
}

Picked pick_save_file(const std::string& default_name) {
    std::wstring name = widen(default_name);
    return run_dialog(CLSID_FileSaveDialog, [&](IFileDialog& dialog) {
        if (!add_options(dialog, FOS_OVERWRITEPROMPT)) return false;
        if (!name.empty()) dialog.SetFileName(name.c_str());
        return true;
    });
}

}  // namespace quorvane::platform
