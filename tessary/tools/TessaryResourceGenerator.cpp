// Build-time generator of libtessary's embedded resources.
//
//   tessary_resgen OUTPUT.cpp TEMPLATE.html.in FLASH_PLAYER_CAB
//
// Writes a C++ source holding the three viewer movies ("SWF" 102, 103, 107)
// and the HTML template ("DATA" 105) as byte arrays. The movies are small
// valid SWF files in the compressed form ("CWS", zlib), version 9, one frame,
// with the stage size and frame rate each export is known by. The template is
// read as one line per template line, the Flash Player cabinet address is
// filled in, and the lines are joined with CR LF (none after the last one).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

constexpr int kTemplateLines = 52;

struct MovieSpec {
    int id;
    int widthPx;
    int heightPx;
    int framesPerSecond;
    const char *title;
};

// The three variants: the full viewer, the compact one and the free one.
const MovieSpec theMovies[] = {
    {102, 700, 400, 30, "Pagora flip book"},
    {103, 550, 400, 12, "Pagora flip book (compact)"},
    {107, 700, 400, 30, "Pagora flip book (free)"},
};

class CBitWriter {
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            m_current = static_cast<uint8_t>((m_current << 1) | ((value >> i) & 1u));
            if (++m_used == 8)
                Flush();
        }
    }
    std::vector<uint8_t> Finish()
    {
        if (m_used > 0) {
            m_current = static_cast<uint8_t>(m_current << (8 - m_used));
            Flush();
        }
        return m_bytes;
    }

private:
    void Flush()
    {
        m_bytes.push_back(m_current);
        m_current = 0;
        m_used = 0;
    }
    std::vector<uint8_t> m_bytes;
    uint8_t m_current = 0;
    int m_used = 0;
};

void PutU16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t> &out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t> &out, int code, const std::vector<uint8_t> &body)
{
    if (body.size() < 0x3F) {
        PutU16(out, static_cast<uint32_t>(code << 6) | static_cast<uint32_t>(body.size()));
    } else {
        PutU16(out, static_cast<uint32_t>(code << 6) | 0x3Fu);
        PutU32(out, static_cast<uint32_t>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
}

// A RECT in twips, with the smallest signed field width that holds every value.
std::vector<uint8_t> StageRect(int widthPx, int heightPx)
{
    const uint32_t xMax = static_cast<uint32_t>(widthPx) * 20;
    const uint32_t yMax = static_cast<uint32_t>(heightPx) * 20;
    int bits = 1;
    while ((std::max(xMax, yMax) >> (bits - 1)) != 0)
        ++bits;
    CBitWriter w;
    w.Put(static_cast<uint32_t>(bits), 5);
    w.Put(0, bits);
    w.Put(xMax, bits);
    w.Put(0, bits);
    w.Put(yMax, bits);
    return w.Finish();
}

std::vector<uint8_t> BuildMovie(const MovieSpec &movie)
{
    std::vector<uint8_t> body = StageRect(movie.widthPx, movie.heightPx);
    PutU16(body, static_cast<uint32_t>(movie.framesPerSecond) << 8); // 8.8 fixed point
    PutU16(body, 1);                                                 // frame count

    PutTag(body, 69, {0x10, 0, 0, 0}); // FileAttributes: has metadata
    const std::string metadata =
        std::string("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                    "<dc:title>") +
        movie.title +
        "</dc:title><dc:description>Reads setting.xml and the page images beside it; "
        "the page to open comes from the query parameter page.</dc:description>"
        "</rdf:Description></rdf:RDF>";
    std::vector<uint8_t> meta(metadata.begin(), metadata.end());
    meta.push_back(0);
    PutTag(body, 77, meta);                // Metadata
    PutTag(body, 9, {0xFF, 0xFF, 0xFF});   // SetBackgroundColor
    PutTag(body, 1, {});                   // ShowFrame
    PutTag(body, 0, {});                   // End

    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> swf = {'C', 'W', 'S', 9};
    PutU32(swf, static_cast<uint32_t>(8 + body.size())); // length once expanded
    swf.insert(swf.end(), packed.begin(), packed.end());
    return swf;
}

bool ReadTemplate(const char *path, const std::string &cab, std::vector<uint8_t> *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessary_resgen: cannot read %s\n", path);
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() != kTemplateLines) {
        std::fprintf(stderr, "tessary_resgen: %s has %zu lines, the template needs %d\n", path,
                     lines.size(), kTemplateLines);
        return false;
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string marker = "@FLASH_PLAYER_CAB@";
        if (const size_t at = lines[i].find(marker); at != std::string::npos)
            lines[i].replace(at, marker.size(), cab);
        text += lines[i];
        if (i + 1 < lines.size())
            text += "\r\n";
    }
    out->assign(text.begin(), text.end());
    return true;
}

// The address lands inside a quoted script string and an HTML attribute.
bool IsSafeAddress(const std::string &address)
{
    if (address.empty())
        return false;
    for (unsigned char c : address) {
        if (c <= ' ' || c >= 0x7F || c == '\'' || c == '"' || c == '<' || c == '>' || c == '\\'
            || c == '#')
            return false;
    }
    return true;
}

void WriteArray(std::ostream &out, const std::string &name, const std::vector<uint8_t> &bytes)
{
    out << "const unsigned char " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out << "\n   ";
        out << ' ' << static_cast<int>(bytes[i]) << ',';
    }
    out << "\n};\n\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessary_resgen OUTPUT.cpp TEMPLATE.html.in FLASH_PLAYER_CAB\n");
        return 2;
    }
    const std::string cab = argv[3];
    if (!IsSafeAddress(cab)) {
        std::fprintf(stderr, "tessary_resgen: unusable Flash Player address \"%s\"\n", cab.c_str());
        return 1;
    }
    std::vector<uint8_t> html;
    if (!ReadTemplate(argv[2], cab, &html))
        return 1;

    std::ostringstream out;
    out << "// Generated by tessary_resgen; do not edit.\n"
           "#include \"tessary/TessaryResources.h\"\n\n"
           "namespace {\n\n";
    for (const MovieSpec &movie : theMovies) {
        const std::vector<uint8_t> swf = BuildMovie(movie);
        if (swf.empty()) {
            std::fprintf(stderr, "tessary_resgen: cannot compress movie %d\n", movie.id);
            return 1;
        }
        WriteArray(out, "kMovie" + std::to_string(movie.id), swf);
    }
    WriteArray(out, "kHtmlTemplate", html);
    out << "} // namespace\n\n"
           "const TessaryEmbeddedResource kTessaryEmbedded[] = {\n";
    for (const MovieSpec &movie : theMovies)
        out << "    {\"SWF\", " << movie.id << ", {kMovie" << movie.id << ", sizeof kMovie"
            << movie.id << "}},\n";
    out << "    {\"DATA\", 105, {kHtmlTemplate, sizeof kHtmlTemplate}},\n"
           "};\n"
           "const size_t kTessaryEmbeddedCount = sizeof kTessaryEmbedded / sizeof kTessaryEmbedded[0];\n";

    const std::string text = out.str();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
        std::fprintf(stderr, "tessary_resgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
