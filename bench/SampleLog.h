#pragma once

// The sample text of the benchmarks that read logs: the kinds of lines the game,
// the client and the console write, with something for every redaction rule.

#include <cstddef>
#include <iterator>
#include <string>

namespace hn::bench {

// A log of the kinds of lines the game, the client and the console write.
inline std::string sampleLog(std::size_t bytes) {
    static const char* const lines[] = {
        "00:01:12.345 : [sys] Loading core resources from /home/alice/.local/share/x/base.scs\n",
        "00:01:12.400 : [net] connected to 185.23.44.10:42000 (build 1.50.3.7)\n",
        "00:01:13.001 : Downloading https://cdn.example.org/files/core.scs?rev=42\n",
        "00:01:13.100 : checksum 9f86d081884c7d65 ok, 48213 bytes\n",
        "00:01:13.250 : [mp] session 123e4567-e89b-12d3-a456-426614174000 assigned\n",
        "00:01:14.000 : player name set\n",
        "00:01:14.500 : [render] D3DMetal device ready, feature level 11_1, vsync off\n",
        "00:01:15.000 : mail support@example.com if this repeats\n",
        "00:01:15.700 : [fs] mounted C:\\users\\crossover\\Documents\\Euro Truck Simulator 2\n",
        "00:01:16.000 : [mp] server list refreshed: 42 servers, 3 favourites\n",
        "00:01:16.200 : steam client 76561198000000000 online\n",
        "00:01:16.900 : [audio] opened device fe80::1%en0 for voice\n",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += lines[i % std::size(lines)];
    text.resize(bytes);
    return text;
}

} // namespace hn::bench
