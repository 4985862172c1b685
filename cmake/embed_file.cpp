// Build-time tool: writes a C++ source that holds a file's bytes.
// Usage: embed_file <input> <output.cpp> <namespace> <function>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: embed_file <input> <output.cpp> <namespace> <function>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "embed_file: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    out.reserve(bytes.size() * 3 + 1024);
    out += "// Generated at build time; do not edit.\n#include <cstdint>\n#include <span>\n\nnamespace ";
    out += argv[3];
    out += " {\nnamespace {\nalignas(16) const char data[] =\n\"";
    std::size_t column = 0;
    for (unsigned char b : bytes) {
        char buf[8];
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
            buf[0] = static_cast<char>(b);
            buf[1] = 0;
        } else {
            std::snprintf(buf, sizeof buf, "\\%03o", b);
        }
        out += buf;
        if (++column == 100) {
            out += "\"\n\"";
            column = 0;
        }
    }
    out += "\";\n}  // namespace\n\nstd::span<const std::uint8_t> ";
    out += argv[4];
    out += "() {\n    return {reinterpret_cast<const std::uint8_t*>(data), " + std::to_string(bytes.size()) +
           "};\n}\n\n}  // namespace ";
    out += argv[3];
    out += "\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    return file ? 0 : 1;
}
