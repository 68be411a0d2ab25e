// Until every test takes them from support.h: the fixtures' helpers under
// their former names.
// SPDX-License-Identifier: ISC
#pragma once

#include <stdlib.h>

#include <string>

#include "support.h"

namespace pred_fixture {

using ::make_dir;
using ::make_file;
using ::make_link;
using ::make_socket;
using ::pty_pair;
using ::set_times;

/// A fresh directory under /tmp, kept short so socket paths fit.
inline std::string
make_temp_dir(const char *tag)
{
    std::string tmpl = std::string("/tmp/verit-") + tag + "-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr)
        return "";
    return tmpl;
}

} // namespace pred_fixture
