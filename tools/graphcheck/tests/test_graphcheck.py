#!/usr/bin/env python3
"""The dependency check on a scratch project with the real part names and the real allowed edges:
clean, it passes; each forbidden link or include added on purpose makes it fail and names the edge."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import graphcheck  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
SCRATCH = os.path.join(HERE, 'scratch')


OPTIONS = ('FORBIDDEN_LINK', 'FORBIDDEN_INCLUDE', 'INDIRECT_LINK', 'TEST_HELPER', 'CYCLE', 'BUILDER_INCLUDES_WIDGET')
# One scratch build folder for every case: configuring again with other options skips the compiler checks.
WORK = tempfile.TemporaryDirectory(prefix='graphcheck-test-')


def run_check(*options, allowed=None):
    """Exit code and output of the check on the scratch project with the given options on."""
    args = ['--source', SCRATCH, '--work', WORK.name, '-D', f'VELQUIN_ROOT={ROOT}']
    args += [a for o in OPTIONS for a in ('-D', f'{o}={"ON" if o in options else "OFF"}')]
    if allowed:
        args += ['--allowed', allowed]
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        code = graphcheck.main(args)
    return code, out.getvalue()


class GraphCheckTest(unittest.TestCase):
    def test_clean_scratch_passes(self):
        code, out = run_check()
        self.assertEqual(code, 0, out)
        self.assertIn('0 problems', out)

    def test_forbidden_dependencies_fail_and_name_their_evidence(self):
        cases = [
            # option, what the report must say
            ('FORBIDDEN_LINK', ['forbidden edge velquin_processor -> velquin_juce_gui', ': link',
                                'never-rule velquin_processor -> velquin_juce_gui']),
            ('FORBIDDEN_INCLUDE', ['forbidden edge velquin_processor -> velquin_juce_gui',
                                   'include audio/Meter.cpp:2: #include "juce/Gui.h"']),
            # Through a target the audio path may use: the never-rule follows the chain.
            ('INDIRECT_LINK', ['forbidden edge velquin_params -> velquin_juce_gui',
                               'velquin_processor -> velquin_params -> velquin_juce_gui']),
            # A test of the audio path, through its own helper header, reaching a JUCE GUI module.
            ('TEST_HELPER', ['forbidden edge velquin_processor_tests -> velquin_juce_gui',
                             'tests/MeterHelper.h:3: #include <juce_gui_basics/juce_gui_basics.h>']),
            ('CYCLE', ['cycle velquin_params -> velquin_processor -> velquin_params',
                       'never-rule velquin_params -> velquin_processor']),
            # The builder knows widgets only through its registry: including one of their headers is refused.
            ('BUILDER_INCLUDES_WIDGET', ['forbidden edge velquin_ui -> velquin_ui_widgets',
                                         'include ui/BuilderFactory.cpp:2: #include "ui/widgets/Button.h"',
                                         'never-rule velquin_ui -> velquin_ui_widgets']),
        ]
        for option, expected in cases:
            with self.subTest(option=option):
                code, out = run_check(option)
                self.assertEqual(code, 1, out)
                for text in expected:
                    self.assertIn(text, out)

    def test_forbidden_link_and_include_together_are_both_reported(self):
        code, out = run_check('FORBIDDEN_LINK', 'FORBIDDEN_INCLUDE')
        self.assertEqual(code, 1, out)
        self.assertIn('link; include audio/Meter.cpp:2', out)

    def test_an_allow_line_cannot_overrule_a_never_rule(self):
        with open(os.path.join(HERE, '..', 'allowed-edges.txt'), encoding='utf-8') as f:
            rules = f.read()
        with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
            f.write(rules + '\nallow velquin_processor -> velquin_juce_gui : meters\n'
                    'allow velquin_params velquin_juce_gui\n')
        try:
            code, out = run_check('FORBIDDEN_LINK', allowed=f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(code, 1, out)
        self.assertIn('velquin_processor -> velquin_juce_gui is both allowed and never allowed', out)
        self.assertIn('expected "allow <from>... -> <to>... : <why>"', out)


if __name__ == '__main__':
    unittest.main()
