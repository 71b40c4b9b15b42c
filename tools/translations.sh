# shellcheck shell=bash
# Sourced by tools/update-translations and tools/check-translations.
# make_template FILE: the launcher's message template from its code, with
# each text's file but no line numbers, so that moving code about changes
# no template.
make_template() {
    local modules=()
    mapfile -t modules < <(cd linux && git ls-files --cached --others --exclude-standard -- 'marquell_config/*.py' |
        LC_ALL=C sort)
    (cd linux && xgettext --language=Python --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=ngettext:1,2 \
        --add-comments=Translators: --add-location=file --sort-by-file --package-name=MarquellConfig \
        --msgid-bugs-address="the makers of MarquellConfig" --no-wrap --output=- "${modules[@]}") >"$1"
}
