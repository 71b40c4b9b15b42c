# shellcheck shell=bash
# Sourced by tools/update-translations and tools/check-translations.
# make_template FILE: the launcher's message template from its code (its
# Python package and its entry point), with each text's file but no line
# numbers, so that moving code about changes no template.
make_template() {
    local modules=() template=$1
    [[ $template == /* ]] || template=$PWD/$template
    mapfile -t modules < <(cd linux && git ls-files --cached --others --exclude-standard -- 'marquell_config/*.py' |
        LC_ALL=C sort)
    (cd linux && xgettext --language=Python --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=ngettext:1,2 --keyword=Text:1 --keyword=PluralText:1,2 \
        --add-comments=Translators: --add-location=file --sort-by-file --package-name=MarquellConfig \
        --msgid-bugs-address="the makers of MarquellConfig" --no-wrap --output=- "${modules[@]}") >"$template"
    # And the entry point's own (a shell script: its said "...").
    (cd linux && xgettext --language=Shell --from-code=UTF-8 --keyword --keyword=said --add-comments=Translators: \
        --add-location=file --no-wrap --join-existing --output="$template" marquell-config)
}
