#!/usr/bin/env python3
"""The include check finds each kind of wrong include in a small house, and nothing in a clean one."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


def run_check(files: dict[str, str]) -> tuple[int, set[tuple[str, int]], str]:
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, check=False)
    found = set()
    for line in done.stdout.splitlines():
        path, number, _ = line.split(":", 2)
        found.add((path, int(number)))
    return done.returncode, found, done.stdout


CLEAN = {
    "engine/base/log.h": "#pragma once\n#include <string>\n#include <fmt/format.h>\n#include <glm/vec3.hpp>\n",
    "engine/base/log.cpp": '#include "engine/base/log.h"\n#include <zlib.h>\n',
    "engine/scene/scene.h": '#pragma once\n#include "engine/base/log.h"\n#include <nlohmann/json_fwd.hpp>\n',
    "engine/lua/binding.cpp": '#include "engine/scene/scene.h"\n#include <lua.hpp>\n',
    "engine/present/window.cpp": '#include <SDL2/SDL.h>\n#include "engine/lua/binding.h"\n',
    "engine/lua/binding.h": '#pragma once\n#include "engine/reflect/class.h"\n',
    "engine/reflect/class.h": "#pragma once\n",
    "runtime/core/wait.h": '#pragma once\n#include "engine/scene/scene.h"\n',
    "runtime/boot/main.cpp": '#include "runtime/core/wait.h"\n#include "runtime/resource/scenes.h"\n',
    "runtime/resource/scenes.h": '#pragma once\n#include "runtime/core/wait.h"\n',
    "runtime/bootstrap.cpp": '#include "runtime/bootstrap.h"\n#include "runtime/world/w.h"\n#include "runtime/ui/u.h"\n',
    "runtime/bootstrap.h": "#pragma once\n",
    "runtime/world/w.h": '#pragma once\n#include "runtime/ui/u.h"\n',
    "runtime/ui/u.h": '#pragma once\n#include "runtime/boot/main.h"\n',
    "runtime/boot/main.h": "#pragma once\n",
    "apps/player/main.cpp": '#include "runtime/bootstrap.h"\n#include "engine/base/log.h"\n',
    "tests/engine/base/log_test.cpp": '#include "engine/base/log.h"\n#include "runtime/bootstrap.h"\n',
}


class CheckIncludesTest(unittest.TestCase):
    def test_a_house_in_order_passes(self):
        status, found, output = run_check(CLEAN)
        self.assertEqual(status, 0, output)
        self.assertEqual(found, set())

    def test_reports_each_wrong_include_with_file_and_line(self):
        broken = dict(CLEAN)
        broken.update({
            # upwards, same row, other floor, consumers
            "engine/base/log.cpp": '#include "engine/base/log.h"\n#include "engine/scene/scene.h"\n',
            "engine/ui/layout.h": '#pragma once\n#include "engine/animation/clip.h"\n#include "runtime/core/wait.h"\n',
            "engine/animation/clip.h": "#pragma once\n",
            "runtime/core/wait.h": '#pragma once\n#include "engine/scene/scene.h"\n#include "tests/support/x.h"\n',
            "runtime/boot/main.cpp": '#include "runtime/bootstrap.h"\n',
            "runtime/world/w.h": '#pragma once\n#include "runtime/hotupdate/h.h"\n#include "apps/player/p.h"\n',
            "runtime/hotupdate/h.h": "#pragma once\n",
            "apps/player/p.h": "#pragma once\n",
            # headers: third-party and SDL outside present; not from the root
            "engine/scene/scene.h": '#pragma once\n#include "engine/base/log.h"\n#include <nlohmann/json.hpp>\n',
            "engine/lua/binding.h": '#pragma once\n#include "engine/reflect/class.h"\n#include <SDL2/SDL.h>\n',
            "engine/reflect/other.cpp": '#include "class.h"\n',
            # a folder outside the order, a stray file at a floor's root
            "engine/shaders/s.h": "#pragma once\n",
            "runtime/helpers.cpp": "\n",
            # a circle of files inside one folder
            "engine/reflect/a.h": '#pragma once\n#include "engine/reflect/b.h"\n',
            "engine/reflect/b.h": '#pragma once\n/* #include "engine/scene/scene.h"\n */\n#include "engine/reflect/a.h"\n',
        })
        status, found, output = run_check(broken)
        self.assertEqual(status, 1, output)
        self.assertEqual(found, {
            ("engine/base/log.cpp", 2),
            ("engine/ui/layout.h", 2),
            ("engine/ui/layout.h", 3),
            ("runtime/core/wait.h", 3),
            ("runtime/boot/main.cpp", 1),
            ("runtime/world/w.h", 2),
            ("runtime/world/w.h", 3),
            ("engine/scene/scene.h", 3),
            ("engine/lua/binding.h", 3),
            ("engine/reflect/other.cpp", 1),
            ("engine/shaders/s.h", 1),
            ("runtime/helpers.cpp", 1),
            ("engine/reflect/a.h", 2),
            ("engine/reflect/b.h", 4),
        }, output)


if __name__ == "__main__":
    unittest.main()
