/*
 * Turns system error codes into the text shown to the user, ending with the code number. A table
 * gives the Portuguese wording for known errno values, and the category of the error decides
 * whether the table applies. On Windows, codes of the system category keep the system's own
 * message; elsewhere both standard categories hold errno values and go through the table.
 */
#include "platform/files.h"

#include <cerrno>

#include <fmt/format.h>

namespace quorvane::platform {

namespace {

// The messages of the errors a person meets, in the interface's language.
const char* portuguese_message(int code) {
    // A null result means the code has no wording here and leaves the choice of a fallback to the
    // caller. EWOULDBLOCK equals EAGAIN on Linux, so a case of its own would not compile there.
    switch (code) {
        case EPERM: return "Operação não permitida";
        case ENOENT: return "Arquivo ou pasta não encontrado";
        case ESRCH: return "Processo não encontrado";
        case EINTR: return "Chamada de sistema interrompida";
        case EIO: return "Erro de entrada e saída";
        case ENXIO: return "Dispositivo ou endereço não encontrado";
        case E2BIG: return "Lista de argumentos longa demais";
        case ENOEXEC: return "Formato de executável inválido";
        case EBADF: return "Descritor de arquivo inválido";
        case ECHILD: return "Nenhum processo filho";
        case EAGAIN: return "Recurso temporariamente indisponível";
        case ENOMEM: return "Memória insuficiente";
        case EACCES: return "Permissão negada";
        case EBUSY: return "Dispositivo ou recurso ocupado";
        case EEXIST: return "O arquivo já existe";
        case EXDEV: return "Ligação inválida entre dispositivos";
        case ENOTDIR: return "Não é uma pasta";
        case EISDIR: return "É uma pasta";
        case EINVAL: return "Argumento inválido";
        case ENFILE: return "Arquivos abertos demais no sistema";
        case EMFILE: return "Arquivos abertos demais";
        case ETXTBSY: return "Arquivo de texto ocupado";
        case EFBIG: return "Arquivo grande demais";
        case ENOSPC: return "Não há espaço livre no dispositivo";
        case ESPIPE: return "Busca ilegal";
        case EROFS: return "Sistema de arquivos somente para leitura";
        case EMLINK: return "Ligações demais";
        case EPIPE: return "Canal quebrado";
        case ENAMETOOLONG: return "Nome de arquivo longo demais";
        case ENOSYS: return "Função não implementada";
        case ENOTEMPTY: return "A pasta não está vazia";
        case ELOOP: return "Níveis demais de ligações simbólicas";
        case EOVERFLOW: return "Valor grande demais para o tipo de dado";
        case EILSEQ: return "Sequência de bytes inválida";
        case ETIMEDOUT: return "Tempo de espera esgotado";
#ifdef EDQUOT
        case EDQUOT: return "Cota de disco excedida";
#endif
        default: return nullptr;
    }
}

}  // namespace

std::string os_error_text(const std::error_code& error) {
    const char* message = nullptr;
#ifdef _WIN32
    // Windows words its own messages in the system's language.
    if (error.category() == std::generic_category()) message = portuguese_message(error.value());
#else
    // Outside Windows the two categories number their errors alike, so ENOENT reads the same from
    // a failed call and from std::filesystem.
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        message = portuguese_message(error.value());
    // Codes without a wording, and errors of other categories, get this general text, so the
    // interface does not mix languages; the number still tells them apart.
    if (!message) message = "Erro do sistema";
#endif
    // Reached just on Windows, since elsewhere a message is set by now.
    if (!message) return fmt::format("{} (os error {})", error.message(), error.value());
    // ENOENT, which is 2, gives "Arquivo ou pasta não encontrado (os error 2)".
    return fmt::format("{} (os error {})", message, error.value());
}

// The generic category marks the number as an errno value; under the system category Windows would
// read it as one of its own codes.
std::string os_error_text(int errno_value) { return os_error_text(std::error_code(errno_value, std::generic_category())); }

}  // namespace quorvane::platform
