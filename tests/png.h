// Reads the pixels of an 8-bit RGB or RGBA PNG file, as a renderer writes them, for the diagram tests.
#ifndef TESTS_PNG_H
#define TESTS_PNG_H

#include <cstdint>
#include <string>
#include <vector>

// An inflater for the zlib stream of the image data, after the design of
// zlib's puff: bits come least significant first, Huffman codes are
// decoded one bit at a time with counts per length.
struct inflater {
    const std::vector<uint8_t> &in;
    size_t pos = 0;
    uint32_t buf = 0;
    int cnt = 0;
    bool bad = false;
    std::vector<uint8_t> out;

    explicit inflater(const std::vector<uint8_t> &data) : in(data) {}

    int bits(int need)
    {
        uint64_t v = buf;
        while (cnt < need) {
            if (pos >= in.size()) {
                bad = true;
                return 0;
            }
            v |= (uint64_t)in[pos++] << cnt;
            cnt += 8;
        }
        buf = (uint32_t)(v >> need);
        cnt -= need;
        return (int)(v & ((1u << need) - 1));
    }

    struct huffman {
        short count[16];
        short symbol[320];
    };

    static void build(huffman *h, const short *length, int n)
    {
        short offs[16];
        for (int len = 0; len < 16; len++)
            h->count[len] = 0;
        for (int s = 0; s < n; s++)
            h->count[length[s]]++;
        offs[1] = 0;
        for (int len = 1; len < 15; len++)
            offs[len + 1] = offs[len] + h->count[len];
        for (int s = 0; s < n; s++)
            if (length[s] != 0)
                h->symbol[offs[length[s]]++] = (short)s;
    }

    int decode(const huffman *h)
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; len++) {
            code |= bits(1);
            int count = h->count[len];
            if (code - count < first)
                return h->symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
            if (bad)
                return -1;
        }
        bad = true;
        return -1;
    }

    void codes(const huffman *lencode, const huffman *distcode)
    {
        static const short base[29] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                        35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
        static const short extra[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                         3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
        static const short dbase[30] = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                         6145, 8193, 12289, 16385, 24577 };
        static const short dextra[30] = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
        while (!bad) {
            int sym = decode(lencode);
            if (sym < 0 || bad)
                return;
            if (sym < 256) {
                out.push_back((uint8_t)sym);
            } else if (sym == 256) {
                return;
            } else {
                sym -= 257;
                if (sym >= 29) {
                    bad = true;
                    return;
                }
                int len = base[sym] + bits(extra[sym]);
                int ds = decode(distcode);
                if (ds < 0 || ds >= 30) {
                    bad = true;
                    return;
                }
                size_t dist = dbase[ds] + bits(dextra[ds]);
                if (dist > out.size()) {
                    bad = true;
                    return;
                }
                for (int i = 0; i < len; i++)
                    out.push_back(out[out.size() - dist]);
            }
        }
    }

    void stored()
    {
        buf = 0;
        cnt = 0;
        if (pos + 4 > in.size()) {
            bad = true;
            return;
        }
        size_t len = in[pos] | in[pos + 1] << 8;
        pos += 4;
        if (pos + len > in.size()) {
            bad = true;
            return;
        }
        out.insert(out.end(), in.begin() + pos, in.begin() + pos + len);
        pos += len;
    }

    void fixed()
    {
        huffman lencode, distcode;
        short length[288];
        int s = 0;
        for (; s < 144; s++)
            length[s] = 8;
        for (; s < 256; s++)
            length[s] = 9;
        for (; s < 280; s++)
            length[s] = 7;
        for (; s < 288; s++)
            length[s] = 8;
        build(&lencode, length, 288);
        for (s = 0; s < 30; s++)
            length[s] = 5;
        build(&distcode, length, 30);
        codes(&lencode, &distcode);
    }

    void dynamic()
    {
        static const short order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
        short length[320] = {};
        int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        if (nlen > 286 || ndist > 30) {
            bad = true;
            return;
        }
        for (int i = 0; i < ncode; i++)
            length[order[i]] = (short)bits(3);
        huffman lencode, distcode;
        build(&lencode, length, 19);
        int index = 0;
        while (index < nlen + ndist && !bad) {
            int sym = decode(&lencode);
            if (sym < 0)
                return;
            if (sym < 16) {
                length[index++] = (short)sym;
                continue;
            }
            short len = 0;
            int rep;
            if (sym == 16) {
                if (index == 0) {
                    bad = true;
                    return;
                }
                len = length[index - 1];
                rep = 3 + bits(2);
            } else if (sym == 17) {
                rep = 3 + bits(3);
            } else {
                rep = 11 + bits(7);
            }
            if (index + rep > nlen + ndist) {
                bad = true;
                return;
            }
            while (rep--)
                length[index++] = len;
        }
        build(&lencode, length, nlen);
        build(&distcode, length + nlen, ndist);
        codes(&lencode, &distcode);
    }

    // The whole zlib stream: a two-byte header, then deflate blocks.
    bool run()
    {
        pos = 2;
        int last;
        do {
            last = bits(1);
            int type = bits(2);
            if (type == 0)
                stored();
            else if (type == 1)
                fixed();
            else if (type == 2)
                dynamic();
            else
                bad = true;
        } while (!last && !bad);
        return !bad;
    }
};

struct png_image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row

    // The colour at (x, y) as "#rrggbb".
    std::string at(int x, int y) const
    {
        static const char hex[] = "0123456789abcdef";
        std::string s = "#";
        for (int i = 0; i < 3; i++) {
            uint8_t v = rgb[((size_t)y * width + x) * 3 + i];
            s += hex[v >> 4];
            s += hex[v & 15];
        }
        return s;
    }
};

// False unless the file is an 8-bit, non-interlaced RGB or RGBA PNG.
inline bool read_png(const std::string &bytes, png_image *img)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, 8, signature, 8) != 0)
        return false;
    auto be32 = [&](size_t i) {
        return (uint32_t)(uint8_t)bytes[i] << 24 | (uint32_t)(uint8_t)bytes[i + 1] << 16 |
               (uint32_t)(uint8_t)bytes[i + 2] << 8 | (uint8_t)bytes[i + 3];
    };
    std::vector<uint8_t> data;
    int channels = 0;
    for (size_t i = 8; i + 12 <= bytes.size();) {
        uint32_t len = be32(i);
        std::string type = bytes.substr(i + 4, 4);
        if (i + 12 + len > bytes.size())
            return false;
        if (type == "IHDR") {
            img->width = (int)be32(i + 8);
            img->height = (int)be32(i + 12);
            int depth = (uint8_t)bytes[i + 16], colour = (uint8_t)bytes[i + 17];
            if (depth != 8 || (colour != 2 && colour != 6) || bytes[i + 20] != 0)
                return false;
            channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            data.insert(data.end(), bytes.begin() + i + 8, bytes.begin() + i + 8 + len);
        }
        i += 12 + len;
    }
    inflater z(data);
    if (channels == 0 || !z.run())
        return false;
    size_t stride = (size_t)img->width * channels;
    if (z.out.size() < (stride + 1) * img->height)
        return false;
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    img->rgb.clear();
    for (int y = 0; y < img->height; y++) {
        const uint8_t *line = &z.out[(stride + 1) * y];
        int filter = line[0];
        for (size_t x = 0; x < stride; x++) {
            int a = x >= (size_t)channels ? cur[x - channels] : 0, b = prev[x];
            int c = x >= (size_t)channels ? prev[x - channels] : 0, v = line[1 + x];
            if (filter == 1) {
                v += a;
            } else if (filter == 2) {
                v += b;
            } else if (filter == 3) {
                v += (a + b) / 2;
            } else if (filter == 4) {
                int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            } else if (filter != 0) {
                return false;
            }
            cur[x] = (uint8_t)v;
        }
        for (int x = 0; x < img->width; x++) {
            // over white, as a browser shows it
            const uint8_t *p = &cur[(size_t)x * channels];
            int alpha = channels == 4 ? p[3] : 255;
            for (int i = 0; i < 3; i++)
                img->rgb.push_back((uint8_t)((p[i] * alpha + 255 * (255 - alpha) + 127) / 255));
        }
        prev = cur;
    }
    return true;
}

#endif
