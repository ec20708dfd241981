#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace hn::test {

// One server object of the service's list; `extra` is spliced in as members.
struct ServerJson {
    std::int64_t id = 1;
    std::string game = "ETS2";
    std::string name = "Simulation 1";
    std::string online = "true";
    std::string players = "10";
    std::string queue = "0";
    std::string maxplayers = "100";
    std::string displayorder = ""; // left out when empty; "null" writes null
    std::string extra = "";

    std::string json() const {
        std::string object = "{\"id\":" + std::to_string(id) + ",\"game\":\"" + game +
                             "\",\"name\":\"" + name + "\",\"online\":" + online +
                             ",\"players\":" + players + ",\"queue\":" + queue +
                             ",\"maxplayers\":" + maxplayers;
        if (!displayorder.empty())
            object += ",\"displayorder\":" + displayorder;
        if (!extra.empty())
            object += "," + extra;
        return object + "}";
    }
};

// The envelope around `servers`; `error` is the flag's JSON, or left out when empty.
inline std::string serverList(std::initializer_list<ServerJson> servers,
                              const std::string& error = "false") {
    std::string list;
    for (const ServerJson& server : servers)
        list += (list.empty() ? "" : ",") + server.json();
    std::string body = "{";
    if (!error.empty())
        body += "\"error\":" + error + ",";
    return body + "\"response\":[" + list + "]}";
}

} // namespace hn::test
