#!/usr/bin/env python3
"""Fails when a source file under src includes a header of a layer above its own.

The layers, bottom to top, as the README's Layout describes them:

    core        src/core
    records     every package whose library does not link Qt Widgets: the record packages
                (*_repository), api_repository, platform, assets, csv_import, mail_helpers ...
    widgets     every other package whose library links Qt Widgets: components, media_components,
                history_components, offer_components, extra_field_components, snake, platform/printing
    navigation  src/navigation: the entry points and the home page's state holder
    features    src/features/<name>
    shell       src/shell: the home screen and the factory that builds every page
    app         src/app: start-up, application frame, router

The records and widgets layers are read from the CMake files: a package folder (a folder under src
with a CMakeLists.txt, also one nested in another package such as platform/printing) is a widgets
package when its library is declared WIDGETS or links Qt6::Widgets. A package folder the table does
does not place, or a source file in no package, fails the check. Includes within one layer are
not checked, nor are includes that name no package (system and Qt headers, generated files).

    scripts/check_layers.py [src]
    scripts/check_layers.py --self-test
"""

import os
import re
import sys

ORDER = ['core', 'records', 'widgets', 'navigation', 'features', 'shell', 'app']
NAMED = {'core': 'core', 'navigation': 'navigation', 'features': 'features', 'shell': 'shell', 'app': 'app'}
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
WIDGETS_RE = re.compile(r'\bWIDGETS\b|Qt6::Widgets|Qt6::PrintSupport')


def package_layers(cmake_files):
    """Maps each package folder (relative to src, '/'-separated) to its layer. `cmake_files` maps the
    folder of a CMakeLists.txt below src ('' for src itself) to its text."""
    layers = {}
    for folder, text in cmake_files.items():
        if not folder:
            continue
        top = folder.split('/')[0]
        if top in NAMED:
            layers[top] = NAMED[top]
        else:
            layers[folder] = 'widgets' if WIDGETS_RE.search(text) else 'records'
    return layers


def layer_of(path, layers):
    """The layer of a path relative to src, by the deepest package folder holding it; None when no
    package holds it."""
    parts = path.split('/')
    for end in range(len(parts) - 1, 0, -1):
        folder = '/'.join(parts[:end])
        if folder in layers:
            return layers[folder]
    return None


def violations(sources, cmake_files):
    """Yields (file, line, included, file's layer, included layer) for every include that runs upward.
    `sources` maps paths relative to src to their text."""
    layers = package_layers(cmake_files)
    rank = {name: index for index, name in enumerate(ORDER)}
    for path in sorted(sources):
        own = layer_of(path, layers)
        if own is None:
            continue
        text = sources[path]
        for match in INCLUDE_RE.finditer(text):
            included = match.group(1)
            target = layer_of(included, layers)
            if target is not None and rank[target] > rank[own]:
                line = text.count('\n', 0, match.start()) + 1
                yield path, line, included, own, target


def outside_packages(sources, cmake_files):
    """Source files that no package folder holds."""
    layers = package_layers(cmake_files)
    return sorted(path for path in sources if layer_of(path, layers) is None)


def read_tree(root):
    sources, cmake_files = {}, {}
    for directory, subdirs, files in os.walk(root):
        subdirs.sort()
        relative = os.path.relpath(directory, root).replace(os.sep, '/')
        relative = '' if relative == '.' else relative
        for name in files:
            path = os.path.join(directory, name)
            if name == 'CMakeLists.txt':
                with open(path, encoding='utf-8') as f:
                    cmake_files[relative] = f.read()
            elif name.endswith(SOURCE_SUFFIXES):
                with open(path, encoding='utf-8', errors='replace') as f:
                    sources[(relative + '/' if relative else '') + name] = f.read()
    return sources, cmake_files


def self_test():
    cmake = {
        '': 'add_subdirectory(core)',
        'core': 'morvantis_add_library(morvantis_core)',
        'job_repository': 'morvantis_add_library(morvantis_job_repository LINKS morvantis_core)',
        'components': 'morvantis_add_library(morvantis_components WIDGETS LINKS morvantis_core)',
        'platform': 'morvantis_add_library(morvantis_platform LINKS Qt6::Gui EXCLUDE_DIRS printing)',
        'platform/printing': 'morvantis_add_library(morvantis_platform_printing WIDGETS)',
        'navigation': 'morvantis_add_library(morvantis_home_blocs DIRS home)',
        'features/jobs': 'morvantis_add_feature(jobs)',
        'features/settings/ai_assistants': 'morvantis_add_feature(ai_assistants)',
        'shell': 'morvantis_add_library(morvantis_shell WIDGETS)',
        'app': 'add_library(morvantis_app SHARED)',
    }
    cases = [
        # (description, {file: text}, expected (file, included) pairs)
        ('downward includes and includes within a layer pass',
         {'app/main.cpp': '#include "shell/home_screen.h"\n#include "features/jobs/screens/a.h"',
          'shell/home_screen.cpp': '#include "features/settings/ai_assistants/blocs/b.h"\n#include "navigation/home/home_bloc.h"',
          'features/jobs/screens/a.cpp': '#include "features/settings/blocs/c.h"\n#include "components/x.h"',
          'navigation/home/home_bloc.h': '#include "job_repository/models/job.h"\n#include "core/bloc/bloc_base.h"',
          'components/x.h': '#include "job_repository/models/job.h"\n#include "platform/opener.h"',
          'job_repository/models/job.h': '#include "core/json/wire.h"\n#include <QString>\n#include "job.moc"'},
         set()),
        ('a feature including the shell, the navigation including a feature',
         {'features/jobs/screens/a.cpp': '#include "shell/home_services.h"',
          'navigation/entry_points.h': '#include <memory>\n  #  include "features/pos/blocs/split.h"'},
         {('features/jobs/screens/a.cpp', 'shell/home_services.h'),
          ('navigation/entry_points.h', 'features/pos/blocs/split.h')}),
        ('records including widgets or navigation, core including records',
         {'job_repository/job.cpp': '#include "components/x.h"\n#include "navigation/entry_points.h"',
          'core/a.h': '#include "job_repository/models/job.h"'},
         {('job_repository/job.cpp', 'components/x.h'), ('job_repository/job.cpp', 'navigation/entry_points.h'),
          ('core/a.h', 'job_repository/models/job.h')}),
        ('a widgets sub-package of a records package is placed by its own CMake file',
         {'platform/opener.cpp': '#include "platform/printing/pdf_printer.h"',
          'platform/printing/pdf_printer.cpp': '#include "platform/opener.h"'},
         {('platform/opener.cpp', 'platform/printing/pdf_printer.h')}),
    ]
    failures = 0
    if outside_packages({'core/a.h': '', 'loose/b.cpp': ''}, cmake) != ['loose/b.cpp']:
        failures += 1
        print('FAIL a source file in no package is reported')
    for description, sources, expected in cases:
        got = {(path, included) for path, _, included, _, _ in violations(sources, cmake)}
        if got != expected:
            failures += 1
            print('FAIL %s: expected %s, got %s' % (description, sorted(expected), sorted(got)))
    print('%d of %d self-test cases passed' % (len(cases) + 1 - failures, len(cases) + 1))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else 'src'
    sources, cmake_files = read_tree(root)
    found = list(violations(sources, cmake_files))
    loose = outside_packages(sources, cmake_files)
    for path in loose:
        print('%s/%s: in no package (no CMakeLists.txt above it places it in a layer)' % (root, path))
    for path, line, included, own, target in found:
        print('%s/%s:%d: includes "%s": %s above %s' % (root, path, line, included, target, own))
    if found or loose:
        print('Includes run downward only: %s. Move what a lower layer needs down (into the lower '
              'package, navigation, components or core).' % ' < '.join(ORDER), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
